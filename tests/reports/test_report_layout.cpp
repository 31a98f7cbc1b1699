/*
 * Checks that every report the program builds keeps each of its texts inside the printable area
 * and clear of the others, and that TextFit shrinks, wraps or cuts a text too wide for its place.
 * Each report is built from WidestRace fixtures under both printer styles, along with the heat
 * schedule for one to six lanes. layoutFault measures every non-empty text with measuredBox and
 * tests each box against the page margins and against every later box on the same page. fitRule
 * fits one item into a given width and checks its size, its text, and that its measured box stays
 * within the place. initTestCase runs first and confirms the report typeface is really present,
 * since measuring in a substitute font would prove nothing.
 */
#include "WidestRace.h"
#include "reports/AwardsReport.h"
#include "reports/CertificatesReport.h"
#include "reports/DetailReport.h"
#include "reports/HeatScheduleReport.h"
#include "reports/PageSetup.h"
#include "reports/RacerListReport.h"
#include "reports/ReportTypeface.h"
#include "reports/SpeedReport.h"
#include "reports/TeamReport.h"
#include "reports/TextFit.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPdfWriter>
#include <QTest>
#include <functional>

namespace {

using Build = std::function<ReportDocument(const ReportCaptions&)>;

// Measured on a device of 72 dots an inch, so sizes are points, as on paper: apart from the
// layout's own measuring.
QRectF measuredBox(const ReportItem& item)
{
    // Kept static so one device is made once and reused for every measurement in the run; only its
    // font metrics are read, and nothing is drawn on it.
    static QBuffer sink;
    static QPdfWriter device(&sink);
    device.setResolution(72);
    const QFontMetricsF m(item.font, &device);
    const QStringList lines = item.text.split('\n');
    qreal w = 0;
    for (const QString& l : lines)
        w = qMax(w, m.horizontalAdvance(l));
    // The first line takes the full font height and each further line adds one line spacing, so
    // three lines of height h and spacing s give h + 2s.
    const qreal h = m.height() + (lines.size() - 1) * m.lineSpacing();
    const QRectF& r = item.rect;
    qreal x = r.left();
    // Horizontal placement follows the item's alignment: right-aligned text ends at the rect's
    // right edge, centred text is centred on it, and any other text starts at the left edge.
    if (item.alignment & Qt::AlignRight)
        x = r.right() - w;
    else if (item.alignment & Qt::AlignHCenter)
        x = r.center().x() - w / 2;
    // The box is always centred vertically on the rect, so a text taller than its rect spills
    // equally above and below it.
    return {x, r.center().y() - h / 2, w, h};
}

// Builds the failure message: the text, the item's name, its point size and the measured box in
// points.
QString describe(const ReportItem& i, const QRectF& box)
{
    return QString("\"%1\" (%2, %3 pt) at %4,%5 %6x%7")
        .arg(i.text, i.name)
        .arg(i.font.pointSizeF())
        .arg(box.left())
        .arg(box.top())
        .arg(box.width())
        .arg(box.height());
}

// Empty when every text of every page lies inside the printable area and clear of every other
// text; otherwise the first fault.
QString layoutFault(const ReportDocument& doc)
{
    // A twentieth of a point absorbs rounding in the font metrics, so a box that touches the
    // margin or a neighbour is not reported as a fault.
    constexpr qreal kTolerance = 0.05;
    const QMarginsF m = PageSetup::margins();
    // The printable area is the page less the PageSetup margins, in the same points as the
    // measured boxes.
    const QRectF printable(m.left(), m.top(), doc.pageSize.width() - m.left() - m.right(),
                           doc.pageSize.height() - m.top() - m.bottom());
    for (const ReportPage& page : doc.pages) {
        std::vector<std::pair<const ReportItem*, QRectF>> boxes;
        for (const PrintedBand& band : page.bands)
            for (const ReportItem& i : band.items)
                if (i.isText() && !i.text.isEmpty())
                    boxes.push_back({&i, measuredBox(i)});
        for (size_t a = 0; a < boxes.size(); ++a) {
            const QRectF& box = boxes[a].second;
            if (!printable.adjusted(-kTolerance, -kTolerance, kTolerance, kTolerance).contains(box))
                return QString("page %1: %2 outside the printable area")
                    .arg(page.number)
                    .arg(describe(*boxes[a].first, box));
            // Each pair is compared once, starting after a, and only with texts on the same page.
            for (size_t b = a + 1; b < boxes.size(); ++b) {
                const QRectF both = box.intersected(boxes[b].second);
                // Only an overlap wider and taller than the tolerance counts, so boxes that merely
                // share an edge pass.
                if (both.width() > kTolerance && both.height() > kTolerance)
                    return QString("page %1: %2 over %3")
                        .arg(page.number)
                        .arg(describe(*boxes[a].first, box), describe(*boxes[b].first, boxes[b].second));
            }
        }
    }
    return {};
}

} // namespace

class TestReportLayout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The layout must hold in the typeface the reports really print in.
        QCOMPARE(QFontInfo(ReportTypeface::font(12)).family(), ReportTypeface::family());
    }

    void everyTextClearOfItsNeighbours_data()
    {
        QTest::addColumn<Build>("build");
        const std::vector<std::pair<const char*, Build>> reports{
            {"racers by car",
             [](const ReportCaptions& c) {
                 return RacerListReport::build(WidestRace::racers(), RacerListOrder::ByCarNumber, c);
             }},
            {"racers by name",
             [](const ReportCaptions& c) {
                 return RacerListReport::build(WidestRace::racers(), RacerListOrder::ByName, c);
             }},
            {"speed", [](const ReportCaptions& c) { return SpeedReport::build(WidestRace::detail(), 7, c); }},
            {"detail",
             [](const ReportCaptions& c) {
                 return DetailReport::build(WidestRace::detail(), WidestRace::record(), c);
             }},
            {"team 1",
             [](const ReportCaptions& c) {
                 return TeamReport::build(WidestRace::teamRows(1), 1, 1.0, false, c);
             }},
            {"team 3 per page",
             [](const ReportCaptions& c) {
                 return TeamReport::build(WidestRace::teamRows(3), 3, 1.0, true, c);
             }},
            {"awards",
             [](const ReportCaptions& c) { return AwardsReport::build(WidestRace::awards(20), c); }},
            {"certificates",
             [](const ReportCaptions& c) { return CertificatesReport::build(WidestRace::awards(), c); }},
        };
        // Every report gets one row per printer style, and the row tag ends in the style's name,
        // which the test reads back to choose its captions.
        for (const PrinterStyle style : {PrinterStyle::Fast, PrinterStyle::Slow}) {
            const char* styleName = style.isFast() ? "fast" : "slow";
            for (const auto& [name, build] : reports)
                QTest::addRow("%s, %s", name, styleName) << build;
            // The schedule is checked for each lane count from one to six; lanes is captured by
            // value so each row builds its own count.
            for (int lanes = 1; lanes <= 6; ++lanes)
                QTest::addRow("schedule %d lanes, %s", lanes, styleName)
                    << Build([lanes](const ReportCaptions& c) {
                           return HeatScheduleReport::build(WidestRace::scheduled(lanes), lanes, c);
                       });
        }
    }

    void everyTextClearOfItsNeighbours()
    {
        QFETCH(Build, build);
        // The Build column carries only the builder, so the style is taken from the end of the
        // data tag; renaming the tags would break this.
        const QString tag = QTest::currentDataTag();
        const ReportDocument doc =
            build(WidestRace::captions(tag.endsWith("fast") ? PrinterStyle::Fast : PrinterStyle::Slow));
        // A document with no pages would pass layoutFault with nothing checked.
        QVERIFY(!doc.pages.empty());
        const QString fault = layoutFault(doc);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // The rule for a text too wide for its place: smaller first, then two lines where the part
    // allows it, cut short with "…" only when nothing else serves.
    void fitRule_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qreal>("width");
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<qreal>("points"); // the size it prints in; 0: smaller, not below 7
        QTest::addColumn<QString>("printed");
        QTest::newRow("fits") << "Ann Lee" << 200.0 << true << 12.0 << "Ann Lee";
        QTest::newRow("smaller") << "Christopher Vanderbilt" << 120.0 << false << 0.0
                                 << "Christopher Vanderbilt";
        QTest::newRow("two lines at the dash")
            << "Christopher Vanderbilt - Lightning Super Speedy" << 130.0 << true << 0.0
            << "Christopher Vanderbilt\n- Lightning Super Speedy";
        // An empty expected text means the result is only checked for the ellipsis and its line
        // count.
        QTest::newRow("cut short") << repeated('W', 35) << 100.0 << false << 7.0 << "";
        QTest::newRow("two lines, cut short")
            << repeated('W', 15) + " " + repeated('W', 35) << 100.0 << true << 7.0 << "";
    }

    void fitRule()
    {
        QFETCH(QString, text);
        QFETCH(qreal, width);
        QFETCH(bool, wrap);
        QFETCH(qreal, points);
        QFETCH(QString, printed);
        ReportItem item;
        item.text = text;
        item.rect = QRectF(0, 0, width, 18);
        item.font = ReportTypeface::font(12);
        // Fits in place with 7 points as the smallest size, changing both the item's font and its
        // text.
        TextFit::fit(item, 7, wrap);
        if (points > 0)
            QCOMPARE(item.font.pointSizeF(), points);
        else
            QVERIFY(item.font.pointSizeF() >= 7 && item.font.pointSizeF() < 12);
        if (!printed.isEmpty()) {
            QCOMPARE(item.text, printed);
        } else {
            QVERIFY2(item.text.contains(QChar(0x2026)), qPrintable(item.text));
            // A cut text that may wrap must still be two lines; one that may not must stay a
            // single line.
            QCOMPARE(item.text.count('\n'), wrap ? 1 : 0);
        }
        const QRectF box = measuredBox(item);
        // The same twentieth-of-a-point tolerance as layoutFault, against both the width and the
        // 18-point height of the place.
        QVERIFY2(box.width() <= width + 0.05 && box.height() <= 18.05, qPrintable(describe(item, box)));
    }

private:
    static QString repeated(QChar c, int n) { return QString(n, c); }
};

QTEST_MAIN(TestReportLayout)
#include "test_report_layout.moc"
