/*
 * Checks the racer list report and the code it relies on. RacerListReport::build is tested for
 * single lines, titles, empty races, row order and shading. ExactAverage is tested for rounding,
 * CommonBands::sortByName for locale-aware name order, and PrinterStyle for toggling between fast
 * and slow. The helper racer wraps racerWithResult and puts every racer in "Den 4"; manyRacers
 * makes enough rows to span pages; bandsNamed picks one page's bands by name. The last test
 * measures fixed captions with real font metrics.
 */
#include "reports/CommonBands.h"
#include "reports/RacerListReport.h"
#include "standings/ExactAverage.h"
#include "support/RacerRows.h"
#include "support/ReportPages.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPdfWriter>
#include <QTest>

namespace {

RacerRow racer(int car, const QString& first, const QString& last, bool running, double avg,
               const QString& place)
{
    RacerRow r = racerWithResult(car, first, last, running, avg, place);
    r.GROUP1 = "Den 4";
    return r;
}

// Racer i has car i, place i and average 3 + i/1000, so racer 80 averages 3.080.
std::vector<RacerRow> manyRacers(int count)
{
    std::vector<RacerRow> rows;
    for (int i = 1; i <= count; ++i)
        rows.push_back(racer(i, "Ann", "Lee", true, 3 + i / 1000.0, QString::number(i)));
    return rows;
}

std::vector<const PrintedBand*> bandsNamed(const ReportPage& page, const QString& name)
{
    std::vector<const PrintedBand*> out;
    for (const PrintedBand& b : page.bands)
        if (b.name == name)
            out.push_back(&b);
    return out;
}

} // namespace

class TestRacerList : public QObject
{
    Q_OBJECT

private slots:
    void racerLine_data()
    {
        QTest::addColumn<RacerRow>("row");
        QTest::addColumn<QString>("car");
        QTest::addColumn<bool>("carLeft");
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("average");

        // Averages print to four decimals, 3.12345 as 3.1235, and a place keeps its tie mark "2*".
        QTest::newRow("running with results")
            << racer(12, "Ann", "Lee", true, 3.12345, "2") << "12" << false << "2"
            << "3.1235";
        QTest::newRow("tied place") << racer(12, "Ann", "Lee", true, 3.1, "2*") << "12" << false << "2*"
                                    << "3.1000";
        // A racer not running shows "--" before the car number and the car is left-aligned;
        // running racers' cars are right-aligned.
        QTest::newRow("not running") << racer(7, "Bo", "Ray", false, 3.5, "4") << "--7" << true << "4"
                                     << "3.5000";
        // A zero average with no place prints neither, and the ".Pace Car" row is expected to
        // print neither even though both are set.
        QTest::newRow("no results") << racer(8, "Cy", "Orr", true, 0, "") << "8" << false << QString()
                                    << QString();
        QTest::newRow("non-competing")
            << racer(9, ".Pace", "Car", true, 2.9, "1") << "9" << false << QString() << QString();
        QTest::newRow("not running, no results")
            << racer(10, "Di", "Fox", false, 0, "") << "--10" << true << QString() << QString();
    }

    void racerLine()
    {
        QFETCH(RacerRow, row);
        QFETCH(QString, car);
        QFETCH(bool, carLeft);
        QFETCH(QString, place);
        QFETCH(QString, average);
        // Pins the default locale to C, so the expected texts with a "." decimal point hold on any
        // machine.
        QLocale::setDefault(QLocale::c());

        const ReportDocument doc = RacerListReport::build({row}, RacerListOrder::ByCarNumber, testCaptions());
        // DetailBand2 is the racer line, and a one-racer list has exactly one.
        const auto details = bandsNamed(doc.pages[0], "DetailBand2");
        QCOMPARE(details.size(), size_t(1));
        const PrintedBand& line = *details[0];
        QCOMPARE(line.item("QRLabel45")->text, car);
        QCOMPARE(bool(line.item("QRLabel45")->alignment & Qt::AlignLeft), carLeft);
        QCOMPARE(bool(line.item("QRLabel45")->alignment & Qt::AlignRight), !carLeft);
        QCOMPARE(line.item("Name")->text, row.FIRST + ' ' + row.LAST);
        QCOMPARE(line.item("GROUP1")->text, "Den 4");
        // An empty place and average print nothing at all, not an empty or zero text.
        QCOMPARE(line.item("PLACE") ? line.item("PLACE")->text : QString(), place);
        QCOMPARE(line.item("R_AVG") ? line.item("R_AVG")->text : QString(), average);
        // An export gets the figure as printed.
        if (line.item("R_AVG"))
            QCOMPARE(line.item("R_AVG")->value.toDouble(), average.toDouble());
    }

    // An average is the exact sum of its times over the heats run; exactly halfway it rounds up,
    // as an official working it out by hand does, whichever side the binary number lies.
    void averagesRoundHalfUp_data()
    {
        QTest::addColumn<qint64>("sum"); // ten-thousandths of a second
        QTest::addColumn<int>("heats");
        QTest::addColumn<QString>("shown");
        // Halving 84773 ten-thousandths gives 42386.5, that is 4.23865 s, which rounds up to
        // 4.2387; 59489 / 2 likewise lands on 2.97445 and shows 2.9745.
        QTest::newRow("halfway, binary below") << qint64(84773) << 2 << "4.2387";
        QTest::newRow("halfway, binary above") << qint64(59489) << 2 << "2.9745";
        // 1 / 2 is 0.00005 s, the smallest halfway case, and it rounds up to 0.0001.
        QTest::newRow("halfway of a tiny average") << qint64(1) << 2 << "0.0001";
        QTest::newRow("below halfway") << qint64(12345) << 4 << "0.3086";  // 0.308625
        QTest::newRow("just below halfway") << qint64(3) << 8 << "0.0000"; // 0.0000375
        // Cases not at halfway round to nearest: 100000 / 3 gives 3.33333… and shows 3.3333, while
        // 200000 / 3 gives 6.66666… and shows 6.6667.
        QTest::newRow("a third") << qint64(100000) << 3 << "3.3333";
        QTest::newRow("two thirds") << qint64(200000) << 3 << "6.6667";
        QTest::newRow("exact") << qint64(31000) << 1 << "3.1000";
    }

    void averagesRoundHalfUp()
    {
        QFETCH(qint64, sum);
        QFETCH(int, heats);
        QFETCH(QString, shown);
        QLocale::setDefault(QLocale::c());
        // The average comes from ExactAverage and HEATS_RUN is set to match, so the row carries
        // both the average and the heat count behind it.
        RacerRow r = racer(12, "Ann", "Lee", true, ExactAverage::average(sum, heats), "1");
        r.HEATS_RUN = heats;
        const ReportDocument doc = RacerListReport::build({r}, RacerListOrder::ByCarNumber, testCaptions());
        QCOMPARE(partTexts(doc, "DetailBand2", "R_AVG"), QStringList{shown});
    }

    // The list by name sorts as people sort names: letter case aside, accented letters where
    // the locale puts them, by last name and then first name.
    void namesSortAsPeopleSortThem_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QStringList>("given"); // "First Last"
        QTest::addColumn<QStringList>("sorted");
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        // "Bo adams" sorts first despite its lower-case letter, and "de la Cruz" files under D,
        // before Young.
        QTest::newRow("letter case aside")
            << english << QStringList{"Al Young", "Di de la Cruz", "Bo adams", "Cy Baker"}
            << QStringList{"Bo adams", "Cy Baker", "Di de la Cruz", "Al Young"};
        // In English, Å sorts with A and Ö with O, so Ångström comes before Bauer and Öberg before
        // Olsen.
        QTest::newRow("accents with their letter")
            << english
            << QStringList{"Al Young", QString::fromUtf8("Bo Ångström"), "Cy Bauer",
                           QString::fromUtf8("Di Öberg"), "Ed Olsen"}
            << QStringList{QString::fromUtf8("Bo Ångström"), "Cy Bauer", QString::fromUtf8("Di Öberg"),
                           "Ed Olsen", "Al Young"};
        // Swedish puts Å after Z, so Ångström comes last.
        QTest::newRow("where Swedish puts them")
            << QLocale(QLocale::Swedish, QLocale::Sweden)
            << QStringList{QString::fromUtf8("Bo Ångström"), "Al Young", "Cy Zorn"}
            << QStringList{"Al Young", "Cy Zorn", QString::fromUtf8("Bo Ångström")};
        // Lee and lee count as one last name, so the first names Al, bo and Cy decide the order.
        QTest::newRow("then first names") << english << QStringList{"bo Lee", "Al Lee", "Cy lee"}
                                          << QStringList{"Al Lee", "bo Lee", "Cy lee"};
    }

    void namesSortAsPeopleSortThem()
    {
        QFETCH(QLocale, locale);
        QFETCH(QStringList, given);
        QFETCH(QStringList, sorted);
        std::vector<RacerRow> racers;
        // name.section splits at the first space only, so "Di de la Cruz" gives first name Di and
        // last name "de la Cruz"; car numbers run from 1 in the given order.
        for (const QString& name : given)
            racers.push_back(
                racer(int(racers.size()) + 1, name.section(' ', 0, 0), name.section(' ', 1), true, 0, ""));
        // sortByName reorders the vector in place, by the order of the locale passed.
        CommonBands::sortByName(racers, locale);
        QStringList names;
        for (const RacerRow& r : racers)
            names << r.FIRST + ' ' + r.LAST;
        QCOMPARE(names, sorted);
    }

    void emptyRaceHasTitleHeaderAndFooterOnly()
    {
        const ReportDocument doc = RacerListReport::build({}, RacerListOrder::ByName, testCaptions());
        QCOMPARE(doc.pages.size(), size_t(1));
        QStringList bands;
        for (const PrintedBand& b : doc.pages[0].bands)
            bands << b.name;
        // An empty race still gives one page with only the title, column header and footer bands,
        // in that order.
        QCOMPARE(bands, QStringList({"QRBand3", "QRBand2", "QRBand4"}));
        const QString dateTime = QLocale::system().toString(testCaptions().printedAt, QLocale::ShortFormat);
        QCOMPARE(doc.pages[0].texts(),
                 QStringList({"Korvex II", "( -- #  =  Not Running)", "Spring", "Racers by Racer Name",
                              "Car #", "Name", "Den", "Pack", "Rank", "Place", "Average", dateTime,
                              "Set 1  Period 2", "Page 1"}));
    }

    void titleFollowsOrder()
    {
        const auto title = [](RacerListOrder order) {
            // Each call builds an empty list and reads the title from the page's first band.
            return RacerListReport::build({}, order, testCaptions()).pages[0].bands[0].item("QRLTitle")->text;
        };
        QCOMPARE(title(RacerListOrder::ByCarNumber), "Racers by Car Number");
        QCOMPARE(title(RacerListOrder::ByName), "Racers by Racer Name");
    }

    void rowsKeepTheOrderGiven()
    {
        const std::vector<RacerRow> rows{racer(5, "Zed", "Abe", true, 0, ""),
                                         racer(2, "Al", "Zorn", true, 0, "")};
        // ByName does not sort: rows print as passed, car 5 before car 2, neither by car number
        // nor by first name.
        const ReportDocument doc = RacerListReport::build(rows, RacerListOrder::ByName, testCaptions());
        const auto details = bandsNamed(doc.pages[0], "DetailBand2");
        QCOMPARE(details[0]->item("QRLabel45")->text, "5");
        QCOMPARE(details[1]->item("QRLabel45")->text, "2");
    }

    void printerStyleTogglesBack()
    {
        // Toggling twice returns the original style, captions map to styles both ways, and the
        // settings letters 'S' and 'F' round-trip.
        const PrinterStyle fast(PrinterStyle::Fast);
        QCOMPARE(fast.caption(), "Fast Printer");
        QCOMPARE(fast.toggled().caption(), "Slow Printer");
        QCOMPARE(fast.toggled().toggled(), fast);
        QCOMPARE(PrinterStyle::fromCaption("Slow Printer").toggled(), fast);
        QCOMPARE(PrinterStyle::fromSettingsLetter('S').settingsLetter(), 'S');
        QCOMPARE(PrinterStyle::fromSettingsLetter('F').settingsLetter(), 'F');
    }

    void slowStylePrintsNoColour()
    {
        // Eighty racers span several pages, and under the slow style no band on any page may carry
        // a fill item.
        const ReportDocument doc = RacerListReport::build(manyRacers(80), RacerListOrder::ByCarNumber,
                                                          testCaptions(PrinterStyle::Slow));
        QVERIFY(doc.pages.size() > 1);
        for (const ReportPage& page : doc.pages)
            for (const PrintedBand& b : page.bands)
                for (const ReportItem& i : b.items)
                    QVERIFY2(i.kind != ReportItem::Kind::Fill, qPrintable(b.name));
    }

    void fastStyleShadesFromWhiteOnEveryPage()
    {
        const ReportDocument doc =
            RacerListReport::build(manyRacers(80), RacerListOrder::ByCarNumber, testCaptions());
        // The header is yellow on every page, and rows alternate white and light grey, starting
        // from white again at the top of each page because i counts per page.
        QVERIFY(doc.pages.size() >= 3);
        for (const ReportPage& page : doc.pages) {
            QCOMPARE(bandsNamed(page, "QRBand2").front()->color, PrinterStyle::yellow());
            const auto rows = bandsNamed(page, "DetailBand2");
            QVERIFY(rows.size() > 2);
            for (size_t i = 0; i < rows.size(); ++i) {
                const QColor expected = i % 2 == 0 ? QColor(Qt::white) : PrinterStyle::lightGrey();
                QCOMPARE(rows[i]->color, expected);
                // White rows carry no fill; grey ones a fill under their texts.
                QCOMPARE(rows[i]->items.front().kind == ReportItem::Kind::Fill, i % 2 == 1);
            }
        }
    }

    void fixedCaptionsFitTheirPlaces()
    {
        // A header or title text wider than its place would run into its neighbour on paper.
        const ReportDocument doc =
            RacerListReport::build(manyRacers(1), RacerListOrder::ByCarNumber, testCaptions());
        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        // A PDF writer at 72 dpi makes QFontMetricsF measure in points, the unit of the items'
        // rectangles.
        QPdfWriter points(&sink); // measures in points
        points.setResolution(72);
        for (const PrintedBand& b : doc.pages[0].bands) {
            // Detail texts come from racer data, so only the fixed captions of titles, headers and
            // footers are measured.
            if (b.kind == BandKind::Detail)
                continue;
            for (const ReportItem& i : b.items)
                if (i.isText()) {
                    const qreal width = QFontMetricsF(i.font, &points).horizontalAdvance(i.text);
                    QVERIFY2(width <= i.rect.width(),
                             qPrintable(QString("%1: %2 in %3").arg(i.text).arg(width).arg(i.rect.width())));
                }
        }
    }
};

// QTEST_MAIN gives these tests a GUI application, which the font metrics and PDF writer rely on.
QTEST_MAIN(TestRacerList)
#include "test_racer_list.moc"
