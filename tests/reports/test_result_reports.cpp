/*
 * Tests the speed and detail result reports: the first-to-last figure in the footer, the order
 * racers are set out in, the texts and sizes of a one-racer page, shading across page breaks, the
 * lane-time lines, the racer header at page tops, and the bands of an empty report. racer makes
 * one DetailRow per heat time, all sharing one racer whose heat count and average come from those
 * times; join strings racers together in the given order, which stands for store order. Results
 * are read back by band and item name through partTexts and bandsNamed. overflowing measures each
 * text at 72 dots an inch against its rect's width.
 */
#include "reports/DetailReport.h"
#include "reports/SpeedReport.h"

#include "support/ReportPages.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPdfWriter>
#include <QTest>

namespace {

// A running racer with the given results, its figures as the standings leave them.
std::vector<DetailRow> racer(int car, const QString& first, const std::vector<double>& times,
                             const QString& place = QString(), qint64 recordId = 0)
{
    RacerRow r;
    // A zero record ID falls back to the car number, so entry order follows the car unless a test
    // sets it, as raceOrder does to put car 9 first.
    r.RecordID = recordId ? recordId : car;
    r.CAR_NUM = car;
    r.FIRST = first;
    r.LAST = "Lee";
    r.RUNNING = true;
    r.PLACE = place;
    r.HEATS_RUN = int(times.size());
    double sum = 0;
    for (double t : times)
        sum += t;
    // The average is the mean of the given times, or 0 when there are none; {3.1, 3.2} gives 3.15,
    // as speedLayout expects.
    r.R_AVG = times.empty() ? 0 : sum / double(times.size());
    std::vector<DetailRow> out;
    for (size_t i = 0; i < times.size(); ++i)
        out.push_back({r, HeatRow{qint64(car * 100 + i), car, int(i % 6) + 1, times[i]}});
    return out;
}

std::vector<DetailRow> join(std::initializer_list<std::vector<DetailRow>> racers)
{
    std::vector<DetailRow> out;
    for (const auto& r : racers)
        out.insert(out.end(), r.begin(), r.end());
    return out;
}

// Every text of the report wider than its place, which would run into its neighbour on paper.
QStringList overflowing(const ReportDocument& doc)
{
    QBuffer sink;
    // Only the writer's metrics are used; the buffer is opened so the writer has a device to
    // attach to.
    sink.open(QIODevice::WriteOnly);
    QPdfWriter points(&sink);
    points.setResolution(72);
    QStringList out;
    for (const ReportPage& page : doc.pages)
        for (const PrintedBand& b : page.bands)
            for (const ReportItem& i : b.items)
                if (i.isText() && QFontMetricsF(i.font, &points).horizontalAdvance(i.text) > i.rect.width())
                    out << b.name + ": " + i.text;
    return out;
}

} // namespace

class TestResultReports : public QObject
{
    Q_OBJECT

private slots:
    void firstToLast_data()
    {
        QTest::addColumn<std::vector<DetailRow>>("rows");
        QTest::addColumn<int>("endTime");
        QTest::addColumn<double>("expected");

        // Averages 2.9, 3.4 and 7: racer C ran every heat at the end time, so it is passed over,
        // and the figure is 3.4 − 2.9 = 0.5.
        QTest::newRow("an all-dnf racer after the last finisher")
            << join({racer(1, "A", {2.9, 2.9}), racer(2, "B", {3.4, 3.4}), racer(3, "C", {7, 7})}) << 7
            << 0.5;
        // When every racer is passed over, nobody is left to compare and the figure is 0.
        QTest::newRow("every racer at the end time")
            << join({racer(1, "A", {7, 7}), racer(2, "B", {7, 7})}) << 7 << 0.0;
        QTest::newRow("several all-dnf racers are passed over")
            << join({racer(1, "A", {3.0}), racer(2, "B", {3.25}), racer(3, "C", {7}), racer(4, "D", {7})})
            << 7 << 0.25;
        // With an end time of 5, a time of 7 is not a non-finish, so B counts: 7 − 3 = 4.
        QTest::newRow("a dnf average under another end time counts")
            << join({racer(1, "A", {3.0}), racer(2, "B", {7})}) << 5 << 4.0;
        // B averages (3 + 7) / 2 = 5 with only one non-finish, so it counts: 5 − 3 = 2.
        QTest::newRow("some non-finishes are not all")
            << join({racer(1, "A", {3.0, 3.0}), racer(2, "B", {3.0, 7.0})}) << 7 << 2.0;
        QTest::newRow("one racer") << racer(1, "A", {3.1234}) << 7 << 0.0;
        QTest::newRow("no racer") << std::vector<DetailRow>{} << 7 << 0.0;
        // A racer with more heats comes first even when slower.
        QTest::newRow("the last in race order may be faster")
            << join({racer(1, "A", {3.5, 3.5}), racer(2, "B", {3.0})}) << 7 << -0.5;
    }

    // The figure as the footer prints it, on every page, and as a number for the exports.
    void firstToLast()
    {
        QFETCH(std::vector<DetailRow>, rows);
        QFETCH(int, endTime);
        QFETCH(double, expected);
        const ReportDocument doc = SpeedReport::build(rows, endTime, testCaptions());
        // The footer band repeats the caption and the value once on each page.
        QCOMPARE(partTexts(doc, "QRBand12", "QRLDiff"),
                 QStringList(doc.pages.size(), SpeedReport::kDiffCaption));
        QCOMPARE(partTexts(doc, "QRBand12", "QRLDiffValue"), QStringList(doc.pages.size(), fixed4(expected)));
        QCOMPARE(QString(SpeedReport::kDiffCaption), "First to Last Time Difference = ");
        // The value item is a number, so exports get the exact double rather than the four-decimal
        // text.
        const ReportItem* value = bandsNamed(doc, "QRBand12").front()->item("QRLDiffValue");
        QVERIFY(value->isNumber());
        QVERIFY(qAbs(value->value.toDouble() - expected) < 1e-9);
    }

    void raceOrder()
    {
        // Given in store order; the report sets them out by heats, average, then order of entry:
        // car 9 was entered before car 4.
        const auto rows = join({racer(5, "Fast", {2.8}), racer(4, "Tied4", {3.0, 3.0}, "1*"),
                                racer(3, "Slow", {3.6, 3.6}, "3"), racer(9, "Tied9", {3.0, 3.0}, "1*", 1)});
        const ReportDocument speed = SpeedReport::build(rows, 7, testCaptions());
        // The two-heat racers come first, average 3.0 before 3.6; the tie at 3.0 goes to car 9
        // through its record ID of 1, and one-heat Fast comes last though it is fastest.
        QCOMPARE(partTexts(speed, "QRGroup1", "Name"),
                 QStringList({"Tied9 Lee", "Tied4 Lee", "Slow Lee", "Fast Lee"}));
        QCOMPARE(partTexts(speed, "QRGroup1", "CAR_NUM"), QStringList({"9", "4", "3", "5"}));
        // Places print as stored, ties with their star included.
        QCOMPARE(partTexts(speed, "QRGroup1", "PLACE"), QStringList({"1*", "1*", "3", ""}));
        QCOMPARE(partTexts(speed, "QRGroup1", "HEATS_RUN"), QStringList({"2", "2", "2", "1"}));
        QCOMPARE(partTexts(speed, "QRGroup1", "R_AVG"),
                 QStringList({fixed4(3.0), fixed4(3.0), fixed4(3.6), fixed4(2.8)}));
        // The detail report sets racers out in the same order, here with an empty record.
        const ReportDocument detail = DetailReport::build(rows, {}, testCaptions());
        QCOMPARE(partTexts(detail, "QRDetailGroup", "Name"),
                 QStringList({"Tied9 Lee", "Tied4 Lee", "Slow Lee", "Fast Lee"}));
    }

    void speedLayout()
    {
        const ReportDocument doc = SpeedReport::build(racer(12, "Ann", {3.1, 3.2}, "1"), 7, testCaptions());
        QCOMPARE(doc.pages.size(), size_t(1));
        // The date is formatted the same way the report formats it, so the expectation holds in
        // any system locale.
        const QString dateTime = QLocale::system().toString(testCaptions().printedAt, QLocale::ShortFormat);
        // Texts in band order: the captions from testCaptions and the title, the column headings,
        // the one racer line with Den, Pack and Rank empty, the footer figure of 0 for a lone
        // racer, then date, set and period, and page number.
        QCOMPARE(doc.pages[0].texts(), QStringList({"Korvex II",
                                                    "Spring",
                                                    "Speed Report",
                                                    "Car #",
                                                    "Name",
                                                    "Den",
                                                    "Pack",
                                                    "Rank",
                                                    "Place",
                                                    "Average",
                                                    "Heats",
                                                    "12",
                                                    "Ann Lee",
                                                    "",
                                                    "",
                                                    "",
                                                    "1",
                                                    fixed4(3.15),
                                                    "2",
                                                    "First to Last Time Difference = ",
                                                    fixed4(0),
                                                    dateTime,
                                                    "Set 1  Period 2",
                                                    "Page 1"}));
        for (const PrintedBand& b : doc.pages[0].bands)
            for (const ReportItem& i : b.items)
                if (i.isText())
                    QCOMPARE(i.font.pointSizeF(), b.name == "QRBand12" ? 12.0 : 10.0);
        QCOMPARE(overflowing(doc), QStringList());
    }

    // Racer lines alternate from white across page breaks, never starting over at a page top.
    void speedShading()
    {
        std::vector<DetailRow> rows;
        // One heat each, with times rising by a thousandth per car, so race order runs from car 1
        // to car 120.
        for (int car = 1; car <= 120; ++car) {
            const auto r = racer(car, "R", {3 + car / 1000.0});
            rows.insert(rows.end(), r.begin(), r.end());
        }
        const ReportDocument fast = SpeedReport::build(rows, 7, testCaptions());
        QVERIFY(fast.pages.size() >= 3);
        const auto lines = bandsNamed(fast, "QRGroup1");
        QCOMPARE(lines.size(), size_t(120));
        // Colours are checked by position in the whole report, not within each page, which is what
        // shows the alternation does not restart at a page top.
        for (size_t i = 0; i < lines.size(); ++i)
            QCOMPARE(lines[i]->color, i % 2 == 0 ? QColor(Qt::white) : PrinterStyle::lightGrey());
        for (const PrintedBand* h : bandsNamed(fast, "QRBand11"))
            QCOMPARE(h->color, PrinterStyle::yellow());

        const ReportDocument slow = SpeedReport::build(rows, 7, testCaptions(PrinterStyle::Slow));
        // The slow style prints every band white, headers included.
        for (const ReportPage& page : slow.pages)
            for (const PrintedBand& b : page.bands)
                QCOMPARE(b.color, QColor(Qt::white));
    }

    void laneTimeLines_data()
    {
        QTest::addColumn<int>("results");
        QTest::addColumn<QList<int>>("entriesPerLine");
        QTest::newRow("one") << 1 << QList<int>{1};
        QTest::newRow("six") << 6 << QList<int>{6};
        QTest::newRow("eight") << 8 << QList<int>{6, 2};
        // Six entries fill a line, so 13 results give lines of 6, 6 and 1.
        QTest::newRow("thirteen") << 13 << QList<int>{6, 6, 1};
    }

    void laneTimeLines()
    {
        QFETCH(int, results);
        QFETCH(QList<int>, entriesPerLine);
        std::vector<HeatRow> heats;
        for (int i = 0; i < results; ++i)
            heats.push_back({i, 5, i % 6 + 1, 3 + i / 100.0});
        // The C locale writes a decimal point, matching what QString::arg produces below.
        const QStringList lines = DetailReport::laneTimeLines(heats, QLocale::c());
        QCOMPARE(lines.size(), entriesPerLine.size());
        int at = 0;
        for (int l = 0; l < lines.size(); ++l) {
            // Each line opens with the "Lane-Time" label, and every entry is lane, dash, time to
            // four places and a trailing run of spaces, the last entry included.
            QString expected = "Lane-Time   ";
            for (int e = 0; e < entriesPerLine[l]; ++e, ++at)
                expected += QString("%1 - %2        ").arg(at % 6 + 1).arg(3 + at / 100.0, 0, 'f', 4);
            QCOMPARE(lines[l], expected);
        }
    }

    // A comma locale writes the times as the operator reads them.
    void laneTimesInTheLocale()
    {
        QCOMPARE(DetailReport::laneTimeLines({{1, 5, 3, 3.25}}, QLocale(QLocale::German)).first(),
                 "Lane-Time   3 - 3,2500        ");
    }

    void detailLayout()
    {
        // Eight heats average 3.45, and give two lane-time lines of six and two entries.
        auto rows = racer(12, "Ann", {3.1, 3.2, 3.3, 3.4, 3.5, 3.6, 3.7, 3.8}, "1");
        for (DetailRow& r : rows)
            r.racer.MISC = "Blue Bolt";
        AverageRecord record;
        record.recordLine = "Record -  3.1000  Car #12  Ann Lee";
        record.laneHeading = "Lane / Runs : Avg";
        record.laneLine = "1/2:  3.4000    2/2:  3.5000";
        const ReportDocument doc = DetailReport::build(rows, record, testCaptions());
        QCOMPARE(doc.pages.size(), size_t(1));
        QCOMPARE(bandsNamed(doc, "QRDetailGroup").size(), size_t(1));
        const auto group = bandsNamed(doc, "QRDetailGroup").front();
        // The header's items are grouped into two lines by position: captions above, with the
        // racer's name in the name column, and values below, with MISC in that column.
        const auto lines = group->lines();
        QCOMPARE(lines.size(), size_t(2));
        QStringList upper, lower;
        for (const ReportItem* i : lines[0])
            upper << i->text;
        for (const ReportItem* i : lines[1])
            lower << i->text;
        QCOMPARE(upper,
                 QStringList({"Car #", "Ann Lee", "Den", "Pack", "Rank", "Place", "Average", "Heats"}));
        QCOMPARE(lower, QStringList({"12", "Blue Bolt", "", "", "", "1", fixed4(3.45), "8"}));
        QCOMPARE(group->color, PrinterStyle::yellow());
        // The second lane-time line starts with the seventh heat, which is back in lane 1.
        QCOMPARE(partTexts(doc, "QRDetailDetail", "QRMemo1").size(), 2);
        QVERIFY(partTexts(doc, "QRDetailDetail", "QRMemo1")[1].startsWith("Lane-Time   1 - "));
        // The summary follows the last racer, once.
        const auto summary = bandsNamed(doc, "QRBand13");
        QCOMPARE(summary.size(), size_t(1));
        // The record's three texts are printed exactly as given.
        QCOMPARE(summary.front()->item("lSpdDetRecSpd")->text, record.recordLine);
        QCOMPARE(summary.front()->item("lSpdDetLanAvgA")->text, record.laneHeading);
        QCOMPARE(summary.front()->item("lSpdDetLanAvgB")->text, record.laneLine);
        QCOMPARE(doc.pages[0].bands.back().name, QString("QRDetailFooter"));
        QCOMPARE(doc.pages[0].bands.front().item("DetailTitle")->text, "Speed/Detail Report");
        QCOMPARE(overflowing(doc), QStringList());
    }

    // A racer whose lines run on to the next page gets the header again there, and only there.
    void detailHeaderAtPageTop()
    {
        // 600 heats make 100 lane-time lines, enough to run the one racer over several pages.
        std::vector<double> many(6 * 100, 3.2);
        const auto rows = join({racer(1, "First", {3.0}), racer(7, "Long", many), racer(8, "After", {3.3})});
        const ReportDocument doc = DetailReport::build(rows, {}, testCaptions());
        QVERIFY(doc.pages.size() >= 3);
        QStringList headerCars;
        int pagesWithLines = 0;
        for (const ReportPage& page : doc.pages) {
            // A page holding no lane-time lines carries only the summary and has no racer header.
            if (std::none_of(page.bands.begin(), page.bands.end(),
                             [](const PrintedBand& b) { return b.name == "QRDetailDetail"; }))
                continue; // the summary alone
            ++pagesWithLines;
            // The title on page 1, then the first band of every page is a racer header.
            const PrintedBand& top = page.bands[page.number == 1 ? 1 : 0];
            QCOMPARE(top.name, QString("QRDetailGroup"));
            for (const PrintedBand& b : page.bands)
                if (b.name == "QRDetailGroup")
                    headerCars << b.item("CAR_NUM")->text;
        }
        // Racer 7 runs most heats and comes first; the other two follow on its last page.
        QStringList expected;
        for (int p = 0; p < pagesWithLines; ++p)
            expected << "7";
        expected << "1"
                 << "8";
        QCOMPARE(headerCars, expected);
        // 100 lines for car 7 plus one each for cars 1 and 8.
        QCOMPARE(partTexts(doc, "QRDetailDetail", "QRMemo1").size(), 102);
    }

    void emptyReportsPrintTheirFrame()
    {
        // With no rows, the speed report still prints a first page with the title, column header
        // and footer bands.
        const ReportDocument speed = SpeedReport::build({}, 7, testCaptions());
        QStringList bands;
        for (const PrintedBand& b : speed.pages.at(0).bands)
            bands << b.name;
        QCOMPARE(bands, QStringList({"QRBand1", "QRBand11", "QRBand12"}));
        const ReportDocument detail = DetailReport::build({}, {}, testCaptions());
        bands.clear();
        for (const PrintedBand& b : detail.pages.at(0).bands)
            bands << b.name;
        // The empty detail report keeps its title, summary and footer bands, but has no racer
        // header or lines.
        QCOMPARE(bands, QStringList({"QRBand6", "QRBand13", "QRDetailFooter"}));
    }
};

QTEST_MAIN(TestResultReports)
#include "test_result_reports.moc"
