#include "reports/BandReport.h"
#include "reports/PageSetup.h"

#include <QTest>

// A report of `count` numbered records: title 30 pt, column header 20 pt, details 20 pt,
// footer 20 pt. On US Letter with our margins a page holds (792 - 36 - 50.4 - 20) = 685.6 pt above
// the footer.
class Fixture
{
public:
    BandReport report{"Test"};
    std::vector<int> groupOf; // the group of each record

    explicit Fixture(int count)
    {
        report.setRecordCount(count);
        report.addBand("Title", BandKind::Title, 30).addCaption("T", {0, 0, 100, 20}, "Title");
        report.addBand("Header", BandKind::ColumnHeader, 20).addCaption("H", {0, 0, 100, 20}, "Header");
        report.addBand("Detail", BandKind::Detail, 20)
            .addData("D", {0, 0, 100, 20}, [](const PrintContext& c) { return QVariant(c.record); });
        report.addBand("Footer", BandKind::PageFooter, 20)
            .addData("P", {0, 0, 100, 20},
                     [](const PrintContext& c) { return QVariant("Page " + QString::number(c.page)); });
    }

    ReportBand& addGroup(qreal height)
    {
        ReportBand& g = report.addBand("Group", BandKind::GroupHeader, height);
        g.setGroupExpression([this](int record) { return QVariant(groupOf[size_t(record)]); });
        g.addData("G", {0, 0, 100, height}, [this](const PrintContext& c) {
            return QVariant("Group " + QString::number(groupOf[size_t(c.record)]));
        });
        return g;
    }
};

static QStringList bandNames(const ReportPage& page)
{
    QStringList out;
    for (const PrintedBand& b : page.bands)
        out << b.name;
    return out;
}

// The texts of the data bands (groups and details) of a page.
static QStringList dataTexts(const ReportPage& page)
{
    QStringList out;
    for (const PrintedBand& b : page.bands)
        if (b.kind == BandKind::Detail || b.kind == BandKind::GroupHeader)
            out << b.items.back().text;
    return out;
}

class TestBandReport : public QObject
{
    Q_OBJECT

private slots:
    void emptyReportPrintsTitleHeaderAndFooterOnLetterPage()
    {
        Fixture f(0);
        const ReportDocument doc = f.report.run();
        QCOMPARE(doc.pages.size(), size_t(1));
        QCOMPARE(doc.pageSize, QSizeF(612, 792));
        const ReportPage& page = doc.pages[0];
        QCOMPARE(bandNames(page), QStringList({"Title", "Header", "Footer"}));
        QCOMPARE(page.bands[0].rect, QRectF(36, 36, 540, 30));
        QCOMPARE(page.bands[1].rect.top(), 66.0);
        // The footer sits on the 0.7 inch bottom margin.
        QCOMPARE(page.bands[2].rect.bottom(), 792 - 50.4);
        QCOMPARE(page.texts(), QStringList({"Title", "Header", "Page 1"}));
    }

    void detailsFlowOntoPagesWithHeaderAndFooterOnEach()
    {
        // Page 1: 685.6 - 30 - 20 leaves room for 31 details; later pages for 33.
        Fixture f(70);
        const ReportDocument doc = f.report.run();
        QCOMPARE(doc.pages.size(), size_t(3));
        QCOMPARE(dataTexts(doc.pages[0]).size(), 31);
        QCOMPARE(dataTexts(doc.pages[1]).first(), "31");
        QCOMPARE(dataTexts(doc.pages[1]).size(), 33);
        QCOMPARE(dataTexts(doc.pages[2]).last(), "69");
        for (const ReportPage& p : doc.pages) {
            QCOMPARE(bandNames(p).count("Title"), p.number == 1 ? 1 : 0);
            QCOMPARE(p.bands[p.number == 1 ? 1 : 0].name, "Header");
            QCOMPARE(p.bands.back().name, "Footer");
            QCOMPARE(p.bands.back().items.back().text, "Page " + QString::number(p.number));
            for (const PrintedBand& b : p.bands)
                QVERIFY2(b.rect.bottom() <= 792 - 50.4 + 1e-9, qPrintable(b.name));
        }
    }

    void summaryFollowsTheLastRecord_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("lastPage");
        QTest::newRow("room left") << 3
                                   << QStringList({"Title", "Header", "Detail", "Detail", "Detail", "Summary",
                                                   "Footer"});
        // 31 details fill page 1 to 706 of 721.6: the summary goes over, under the column header.
        QTest::newRow("page full") << 31 << QStringList({"Header", "Summary", "Footer"});
    }

    void summaryFollowsTheLastRecord()
    {
        QFETCH(int, count);
        QFETCH(QStringList, lastPage);
        Fixture f(count);
        f.report.addBand("Summary", BandKind::Summary, 20)
            .addData("S", {0, 0, 100, 20},
                     [](const PrintContext& c) { return QVariant("after " + QString::number(c.record)); });
        const ReportDocument doc = f.report.run();
        QCOMPARE(bandNames(doc.pages.back()), lastPage);
        QCOMPARE(doc.pages.back().texts().at(lastPage.indexOf("Summary")),
                 "after " + QString::number(count - 1));
    }

    void groupHeaderKeepsTogetherAndReprints_data()
    {
        QTest::addColumn<bool>("keepTogether");
        QTest::addColumn<bool>("reprint");
        QTest::addColumn<QStringList>("page2Start");
        // Records 0..28 in group 1, the rest in group 2: the header of group 2 would fit as the last
        // band of page 1 (y = 36 + 30 + 20 + 20 + 29 * 20 = 686 of 721.6) but its first detail would not.
        QTest::newRow("plain") << false << false << QStringList{"29", "30"};
        QTest::newRow("keep together") << true << false << QStringList{"Group 2", "29"};
        QTest::newRow("keep together, reprint") << true << true << QStringList{"Group 2", "29"};
    }

    void groupHeaderKeepsTogetherAndReprints()
    {
        QFETCH(bool, keepTogether);
        QFETCH(bool, reprint);
        QFETCH(QStringList, page2Start);
        Fixture f(100);
        for (int i = 0; i < 100; ++i)
            f.groupOf.push_back(i < 29 ? 1 : 2);
        ReportBand& g = f.addGroup(20);
        g.setKeepTogether(keepTogether);
        g.setReprintOnNewPage(reprint);
        const ReportDocument doc = f.report.run();

        const QStringList page1 = dataTexts(doc.pages[0]);
        QCOMPARE(page1.first(), "Group 1");
        QCOMPARE(page1.last(), keepTogether ? "28" : "Group 2");
        QCOMPARE(dataTexts(doc.pages[1]).mid(0, 2), page2Start);
        // Group 2 continues onto page 3: its header comes again only when asked to.
        QCOMPARE(dataTexts(doc.pages[2]).count("Group 2"), reprint ? 1 : 0);
        QCOMPARE(bandNames(doc.pages[2]).mid(0, 2), QStringList({"Header", reprint ? "Group" : "Detail"}));
    }

    void handlersChangeTheBandForOneRecordAndMayBreakThePage()
    {
        Fixture f(6);
        f.groupOf = {1, 1, 2, 2, 3, 3};
        ReportBand& g = f.addGroup(20);
        g.setReprintOnNewPage(true);
        // Every group after the first starts a page; asking on a page that has no data yet is ignored,
        // so the reprinted header cannot break again.
        g.setBeforePrint([&f](ReportBand& band, const PrintContext& c) {
            if (f.groupOf[size_t(c.record)] > 1)
                band.requestNewPage();
        });
        std::vector<int> after;
        ReportBand& d = f.report.band("Detail");
        d.setBeforePrint([](ReportBand& band, const PrintContext& c) {
            band.setEnabled(c.record != 1);
            band.field("D").enabled = c.record != 3;
        });
        d.setAfterPrint([&after](ReportBand&, const PrintContext& c) { after.push_back(c.record); });
        const ReportDocument doc = f.report.run();

        QCOMPARE(doc.pages.size(), size_t(3));
        QCOMPARE(dataTexts(doc.pages[0]), QStringList({"Group 1", "0"}));
        QCOMPARE(bandNames(doc.pages[1]), QStringList({"Header", "Group", "Detail", "Detail", "Footer"}));
        QCOMPARE(doc.pages[1].bands[3].items.size(), size_t(0)); // record 3's part was disabled
        QCOMPARE(dataTexts(doc.pages[2]), QStringList({"Group 3", "4", "5"}));
        QCOMPARE(after, std::vector<int>({0, 2, 3, 4, 5}));
    }

    void bandColourBecomesAFillBehindItsTexts()
    {
        Fixture f(2);
        f.report.band("Header").setColor(Qt::yellow);
        ReportBand& d = f.report.band("Detail");
        d.field("D").mask = "#0.00";
        d.field("D").alignment = Qt::AlignRight;
        d.field("D").data = [](const PrintContext& c) { return QVariant(c.record + 0.125); };
        const ReportDocument doc = f.report.run();
        const PrintedBand& header = doc.pages[0].bands[1];
        QCOMPARE(header.items.size(), size_t(2));
        QCOMPARE(header.items[0].kind, ReportItem::Kind::Fill);
        QCOMPARE(header.items[0].rect, header.rect);
        QCOMPARE(header.items[0].color, QColor(Qt::yellow));
        QCOMPARE(doc.pages[0].bands[2].items.size(), size_t(1)); // white: no fill
        const ReportItem& number = doc.pages[0].bands[3].items[0];
        QCOMPARE(number.text, QLocale::system().toString(1.125, 'f', 2));
        QCOMPARE(number.value, QVariant(1.125));
        QVERIFY(number.isNumber());
        QCOMPARE(number.alignment, Qt::AlignRight | Qt::AlignVCenter);
    }

    // On a page turned on its side the bands take its width and the pages hold fewer lines; a
    // rule prints as a fill of its colour where it is placed, with no text.
    void sidewaysPageAndRules()
    {
        Fixture f(40);
        f.report.setPageSize(PageSetup::landscapePageSize());
        f.report.band("Header").addRule("Line", {10, 18, 200, 1.5}, Qt::blue);
        const ReportDocument doc = f.report.run();
        QCOMPARE(doc.pageSize, QSizeF(792, 612));
        // Page 1: 612 - 36 - 50.4 - 20 - 30 - 20 leaves room for 22 details; later pages for 24.
        QCOMPARE(doc.pages.size(), size_t(2));
        QCOMPARE(dataTexts(doc.pages[0]).size(), 22);
        QCOMPARE(dataTexts(doc.pages[1]).size(), 18);
        const PrintedBand& header = doc.pages[0].bands[1];
        QCOMPARE(header.rect, QRectF(36, 66, 720, 20));
        QCOMPARE(header.items.size(), size_t(2));
        const ReportItem& rule = header.items[1];
        QCOMPARE(rule.kind, ReportItem::Kind::Fill);
        QCOMPARE(rule.rect, QRectF(46, 84, 200, 1.5));
        QCOMPARE(rule.color, QColor(Qt::blue));
        QCOMPARE(doc.pages[0].texts().count("Header"), 1);
    }
};

QTEST_GUILESS_MAIN(TestBandReport)
#include "test_band_report.moc"
