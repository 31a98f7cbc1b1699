/*
 * Checks how HeatScheduleReport::build lays out a heat schedule: where pages break for each lane
 * count, how a heat split across pages repeats its header, and how name and misc text join. It
 * also checks band texts, fonts and colours, and that an empty schedule still prints. The helper
 * schedule fills every lane of each heat with consecutive car numbers. heatsByPage reduces a built
 * document to the heat numbers whose group header prints on each page, so page breaks compare as
 * short strings.
 */
#include "reports/HeatScheduleReport.h"

#include <QTest>

namespace {

// `heats` heats from `firstHeat` on, `lanes` racers each.
std::vector<RacerRow> schedule(int firstHeat, int lastHeat, int lanes)
{
    // Cars number on from 1 across all heats, so schedule(4, 5, 6) gives heat 4 cars 1 to 6 and
    // heat 5 cars 7 to 12.
    std::vector<RacerRow> rows;
    int car = 1;
    for (int heat = firstHeat; heat <= lastHeat; ++heat)
        for (int lane = 1; lane <= lanes; ++lane) {
            RacerRow r;
            r.CAR_NUM = car++;
            r.FIRST = "Ann";
            r.LAST = "Lee";
            r.RUNNING = true;
            r.NOT_ASSIGNED = false;
            r.HEAT = heat;
            r.LANE = lane;
            rows.push_back(r);
        }
    return rows;
}

// Fixed captions let printed texts be compared exactly; only the printer style varies, and it
// changes the header colour.
ReportCaptions captions(PrinterStyle style = PrinterStyle::Fast)
{
    ReportCaptions c;
    c.raceName = "Spring";
    c.QRLSet = "1";
    c.QRLPeriod = "3";
    c.QRLSetPeriod = "Set 1  Period 3";
    c.categoryNames = {"Den", "Pack", "Rank"};
    c.printedAt = QDateTime(QDate(2024, 3, 9), QTime(14, 5));
    c.printerStyle = style;
    return c;
}

// The heat numbers whose header prints on each page.
QStringList heatsByPage(const ReportDocument& doc)
{
    // Each page gives one string such as "6 7 8 9 10", or an empty one on a page with no heat
    // header.
    QStringList pages;
    for (const ReportPage& page : doc.pages) {
        QStringList heats;
        for (const PrintedBand& b : page.bands)
            if (b.name == "QRScheduleGroup")
                heats << b.item("HEAT")->text;
        pages << heats.join(' ');
    }
    return pages;
}

} // namespace

class TestHeatSchedule : public QObject
{
    Q_OBJECT

private slots:
    void pageBreaks_data()
    {
        QTest::addColumn<int>("lanesUsed");
        QTest::addColumn<int>("firstHeat");
        QTest::addColumn<int>("lastHeat");
        QTest::addColumn<QStringList>("pages");

        // With five or six lanes a page holds five heats, with four lanes six heats, and with
        // three lanes eight; pages start at heat 1 plus a multiple of that count.
        QTest::newRow("6 lanes") << 6 << 1 << 12 << QStringList{"1 2 3 4 5", "6 7 8 9 10", "11 12"};
        QTest::newRow("5 lanes") << 5 << 1 << 12 << QStringList{"1 2 3 4 5", "6 7 8 9 10", "11 12"};
        QTest::newRow("4 lanes") << 4 << 1 << 12 << QStringList{"1 2 3 4 5 6", "7 8 9 10 11 12"};
        QTest::newRow("3 lanes") << 3 << 1 << 12 << QStringList{"1 2 3 4 5 6 7 8", "9 10 11 12"};
        // Breaks follow the heat numbers, not the count of heats printed.
        QTest::newRow("6 lanes, heats 1-3 run") << 6 << 4 << 12 << QStringList{"4 5", "6 7 8 9 10", "11 12"};
        // At three lanes heat 17 = 1 + 2 × 8, so it opens the second page on its own.
        QTest::newRow("3 lanes, heats 1-8 run")
            << 3 << 9 << 17 << QStringList{"9 10 11 12 13 14 15 16", "17"};
        // Heat 7 is itself a break point at four lanes, yet it prints on the first page, not after
        // an empty one.
        QTest::newRow("4 lanes, first heat on a break") << 4 << 7 << 8 << QStringList{"7 8"};
        // With one or two lanes pages break only when full.
        QTest::newRow("2 lanes") << 2 << 1 << 12 << QStringList{"1 2 3 4 5 6 7 8 9 10 11 12"};
    }

    void pageBreaks()
    {
        QFETCH(int, lanesUsed);
        QFETCH(int, firstHeat);
        QFETCH(int, lastHeat);
        QFETCH(QStringList, pages);
        // The lane count sets both the rows and the lanes argument of build, and that argument
        // decides the break points.
        const ReportDocument doc =
            HeatScheduleReport::build(schedule(firstHeat, lastHeat, lanesUsed), lanesUsed, captions());
        QCOMPARE(heatsByPage(doc), pages);
    }

    void continuedHeatRepeatsItsHeader()
    {
        // Six cars a heat with no forced breaks: heat 6 starts at the foot of page 1 and goes on.
        const ReportDocument doc = HeatScheduleReport::build(schedule(1, 7, 6), 2, captions());
        QCOMPARE(doc.pages.size(), size_t(2));
        const ReportPage& page2 = doc.pages[1];
        // Page 2 opens with heat 6's group header again, then a lane other than 1, so the heat
        // carries on under a repeated header.
        QCOMPARE(page2.bands[0].name, "QRScheduleGroup");
        QCOMPARE(page2.bands[0].item("HEAT")->text, "6");
        QCOMPARE(page2.bands[1].name, "QRScheduleDetail");
        QVERIFY(page2.bands[1].item("LANE")->text != "1");
        // On page 1 heat 6's header is followed by its first lane, never left alone at the foot.
        const auto& page1 = doc.pages[0].bands;
        for (size_t i = 0; i + 1 < page1.size(); ++i)
            if (page1[i].name == "QRScheduleGroup")
                QCOMPARE(page1[i + 1].name, "QRScheduleDetail");
    }

    void nameMisc_data()
    {
        QTest::addColumn<QString>("misc");
        QTest::addColumn<QString>("expected");
        // Without misc text the name keeps a trailing space, "Ann Lee "; with misc, " - " joins
        // the two.
        QTest::newRow("no misc") << ""
                                 << "Ann Lee ";
        QTest::newRow("misc") << "Blue Bolt"
                              << "Ann Lee - Blue Bolt";
    }

    void nameMisc()
    {
        QFETCH(QString, misc);
        QFETCH(QString, expected);
        std::vector<RacerRow> rows = schedule(1, 1, 1);
        rows[0].MISC = misc;
        const ReportDocument doc = HeatScheduleReport::build(rows, 1, captions());
        // Keeps the last detail band on page 1; one one-lane heat gives exactly one.
        const PrintedBand* detail = nullptr;
        for (const PrintedBand& b : doc.pages[0].bands)
            if (b.name == "QRScheduleDetail")
                detail = &b;
        QVERIFY(detail);
        QCOMPARE(detail->item("NameMisc")->text, expected);
    }

    void bandsAndCaptions()
    {
        // One racer in heat 3, lane 4, with car 42; GROUP2 is left empty and prints as the empty
        // text between "Wolf" and "Tiger".
        std::vector<RacerRow> rows = schedule(3, 3, 1);
        rows[0].CAR_NUM = 42;
        rows[0].LANE = 4;
        rows[0].GROUP1 = "Wolf";
        rows[0].GROUP3 = "Tiger";
        const ReportDocument doc = HeatScheduleReport::build(rows, 6, captions());
        // The print time is expected in the system locale's short format, so the list holds in any
        // locale.
        const QString dateTime = QLocale::system().toString(captions().printedAt, QLocale::ShortFormat);
        // The footer has no set and period caption.
        QCOMPARE(doc.pages[0].texts(), QStringList({"Korvex II", "Spring", "Heat Schedule    Set 1",
                                                    "Period",    "3",      "Heat",
                                                    "3",         "Lane",   "Car #",
                                                    "Name-Misc", "Den",    "Pack",
                                                    "Rank",      "4",      "42",
                                                    "Ann Lee ",  "Wolf",   "",
                                                    "Tiger",     dateTime, "Page 1"}));
        const PrintedBand& header = doc.pages[0].bands[1];
        // The header label is 10 pt and the car number 12 pt; the lane and car number centre
        // horizontally.
        QCOMPARE(header.item("HeatLabel")->font.pointSizeF(), 10.0);
        QCOMPARE(doc.pages[0].bands[2].item("CAR_NUM")->font.pointSizeF(), 12.0);
        // The fast style shades the column header yellow; the slow style, checked below, leaves it
        // white.
        QCOMPARE(header.color, PrinterStyle::yellow());
        QVERIFY(doc.pages[0].bands[2].item("LANE")->alignment & Qt::AlignHCenter);
        QVERIFY(doc.pages[0].bands[2].item("CAR_NUM")->alignment & Qt::AlignHCenter);

        const ReportDocument slow = HeatScheduleReport::build(rows, 6, captions(PrinterStyle::Slow));
        QCOMPARE(slow.pages[0].bands[1].color, QColor(Qt::white));
    }

    void nothingScheduledStillPrints()
    {
        // Even with no rows, build returns one page, holding just two bands.
        const ReportDocument doc = HeatScheduleReport::build({}, 4, captions());
        QCOMPARE(doc.pages.size(), size_t(1));
        QCOMPARE(doc.pages[0].bands.size(), size_t(2));
        QCOMPARE(doc.pages[0].bands.back().name, "QRBand7");
    }
};

QTEST_MAIN(TestHeatSchedule)
#include "test_heat_schedule.moc"
