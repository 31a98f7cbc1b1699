/*
 * Checks that a computed Awards::Result prints correctly, both as the awards sheet from
 * AwardsReport::build and as the certificates from CertificatesReport::build. The helper
 * fourRacers sets up a fixed two-den race and runs Awards::compute with two places. Each slot then
 * reads texts back out of named bands and parts. The sheet runs once with all heats done and once
 * with one racer a heat short, which brings on the provisional warning. The certificate tests also
 * render a PDF and check how long winner names are fitted.
 */
#include "WidestRace.h"
#include "reports/AwardsReport.h"
#include "reports/CertificatesReport.h"
#include "reports/PainterRenderer.h"
#include "support/ReportPages.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QTest>

namespace {

// Every racer made here is running and has the last name "Lee", so printed names read as the first
// name plus " Lee"; misc stays empty unless given.
RacerRow racer(qint64 id, int car, const QString& first, const QString& den, double avg, int heats,
               const QString& misc = QString())
{
    RacerRow r;
    r.RecordID = id;
    r.CAR_NUM = car;
    r.FIRST = first;
    r.LAST = "Lee";
    r.GROUP1 = den;
    r.R_AVG = avg;
    r.HEATS_RUN = heats;
    r.RUNNING = true;
    r.MISC = misc;
    return r;
}

// Ann first, Bo and Cy tied for second, Di a heat behind unless `allRun`.
Awards::Result fourRacers(bool allRun)
{
    // Bo at 3.1 and Cy at 3.1005 differ only in the fourth decimal, yet the expected sheet gives
    // both 2nd place.
    Awards::Rows rows;
    rows.racers = {racer(1, 12, "Ann", "WOLF", 3.0, 4, "Blue Bolt"), racer(2, 7, "Bo", "WOLF", 3.1, 4),
                   racer(3, 5, "Cy", "BEAR", 3.1005, 4), racer(4, 9, "Di", "BEAR", 3.3, allRun ? 4 : 3)};
    // Teams for grouping 0: WOLF averages 3.05 over 8 runs, which is Ann's 3.0 and Bo's 3.1, and
    // BEAR averages 3.2, so WOLF takes the Den Teamwork award.
    rows.teams[0] = {{TeamRow{"1", "WOLF", 8, 3.05}, rows.racers[0]},
                     {TeamRow{"1", "WOLF", 8, 3.05}, rows.racers[1]},
                     {TeamRow{"1", "BEAR", 8, 3.2}, rows.racers[2]},
                     {TeamRow{"1", "BEAR", 8, 3.2}, rows.racers[3]}};
    Awards::Options o;
    // Two places with a tie for second yield three Overall awards, so Di, the slowest, gets none;
    // "Den", the first category name, titles the team award.
    o.settings.places = 2;
    o.settings.grouping = 0;
    o.categoryNames = {"Den", "Pack", "Rank"};
    return Awards::compute(rows, o);
}

} // namespace

class TestAwardsReport : public QObject
{
    Q_OBJECT

private slots:
    // Every award a line, in the order worked out; a tie reads the same place twice; while racers
    // are behind, the warning heads the first page, above the column header.
    void sheet_data()
    {
        QTest::addColumn<bool>("allRun");
        QTest::newRow("final") << true;
        QTest::newRow("provisional") << false;
    }

    void sheet()
    {
        QFETCH(bool, allRun);
        const Awards::Result awards = fourRacers(allRun);
        const ReportDocument doc = AwardsReport::build(awards, testCaptions());
        QCOMPARE(doc.title, QString("Awards"));
        QCOMPARE(partTexts(doc, "AwardsDetail", "AwardTitle"),
                 (QStringList{"Overall", "Overall", "Overall", "Den Teamwork"}));
        // The fourth line, the team award, has no place and no racer name, only the team and its
        // 3.05 average.
        QCOMPARE(partTexts(doc, "AwardsDetail", "AwardPlace"), (QStringList{"1st", "2nd", "2nd", ""}));
        QCOMPARE(partTexts(doc, "AwardsDetail", "Name"), (QStringList{"Ann Lee", "Bo Lee", "Cy Lee", ""}));
        QCOMPARE(partTexts(doc, "AwardsDetail", "Team"), (QStringList{"WOLF", "WOLF", "BEAR", "WOLF"}));
        QCOMPARE(partTexts(doc, "AwardsDetail", "Average"),
                 (QStringList{fixed4(3.0), fixed4(3.1), fixed4(3.1005), fixed4(3.05)}));
        const std::vector<const PrintedBand*> warning = bandsNamed(doc, "AwardsProvisional");
        if (allRun) {
            QVERIFY(warning.empty());
            return;
        }
        // Exactly one warning band, counting Di as the one racer behind.
        QCOMPARE(warning.size(), size_t(1));
        QCOMPARE(warning[0]->item("lProvisional")->text, QString("PROVISIONAL \u2014 1 racer behind"));
        const PrintedBand* header = bandsNamed(doc, "AwardsHeader").front();
        QVERIFY(warning[0]->rect.bottom() <= header->rect.top());
    }

    // A landscape page for each award, the warning on every one while racers are behind.
    void certificates()
    {
        const Awards::Result awards = fourRacers(false);
        const ReportDocument doc = CertificatesReport::build(awards, testCaptions());
        QVERIFY(doc.pageSize.width() > doc.pageSize.height());
        // One page per award, four here: three Overall places and the team award.
        QCOMPARE(doc.pages.size(), size_t(awards.awards.size()));
        QCOMPARE(partTexts(doc, "Certificate", "WinnerName"),
                 (QStringList{"Ann Lee", "Bo Lee", "Cy Lee", "WOLF"}));
        QCOMPARE(partTexts(doc, "Certificate", "AwardLine"),
                 (QStringList{"1st Place \u2014 Overall", "2nd Place \u2014 Overall",
                              "2nd Place \u2014 Overall", "Den Teamwork Award"}));
        // A racer's misc text follows the car number after three spaces; the team certificate has
        // no car line text.
        QCOMPARE(partTexts(doc, "Certificate", "CarLine"),
                 (QStringList{"Car #12   Blue Bolt", "Car #7", "Car #5", ""}));
        QCOMPARE(partTexts(doc, "Certificate", "TimeLine").first(),
                 "Average time " + fixed4(3.0) + " seconds over 4 heats");
        QCOMPARE(partTexts(doc, "Certificate", "TimeLine").last(),
                 "Team average " + fixed4(3.05) + " seconds over 8 runs");
        // The warning repeats on all four pages, and the date is expected in the system locale's
        // long format, so the check holds on any machine.
        QCOMPARE(partTexts(doc, "Certificate", "lProvisional"),
                 QStringList(4, QString("PROVISIONAL \u2014 1 racer behind")));
        const QString date = QLocale::system().toString(QDate(2024, 3, 9), QLocale::LongFormat);
        QCOMPARE(partTexts(doc, "Certificate", "lDate"), QStringList(4, date));

        // The printed file is on its side too.
        QBuffer pdf;
        // The PDF goes to an in-memory buffer; the regex reads the written MediaBox width and
        // height, and the width must exceed the height.
        QVERIFY(pdf.open(QIODevice::WriteOnly));
        PainterRenderer::writePdf(doc, &pdf);
        const QRegularExpressionMatch box = QRegularExpression("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]")
                                                .match(QString::fromLatin1(pdf.data()));
        QVERIFY(box.hasMatch());
        QVERIFY2(box.captured(1).toDouble() > box.captured(2).toDouble(), qPrintable(box.captured(0)));
    }

    // A short name prints in the large size; the widest names shrink, then take two lines, and
    // are never cut short.
    void nameFits()
    {
        // No winner name may hold an ellipsis (U+2026) or shrink below kNameMinPoints, and at
        // least one must wrap onto a second line.
        const ReportDocument doc =
            CertificatesReport::build(WidestRace::awards(20), WidestRace::captions(PrinterStyle::Fast));
        bool wrapped = false;
        for (const PrintedBand* b : bandsNamed(doc, "Certificate")) {
            const ReportItem* name = b->item("WinnerName");
            QVERIFY(name);
            QVERIFY2(!name->text.contains(QChar(0x2026)), qPrintable(name->text));
            QVERIFY(name->font.pointSizeF() >= CertificatesReport::kNameMinPoints);
            wrapped = wrapped || name->text.contains('\n');
        }
        QVERIFY(wrapped);
        // A short name such as "Ann Lee" keeps the full kNamePoints size.
        const ReportDocument shortName = CertificatesReport::build(fourRacers(true), testCaptions());
        QCOMPARE(bandsNamed(shortName, "Certificate").front()->item("WinnerName")->font.pointSizeF(),
                 CertificatesReport::kNamePoints);
    }
};

QTEST_MAIN(TestAwardsReport)
#include "test_awards_report.moc"
