/*
 * Builds the heat schedule with one record per scheduled racer entry. A GroupHeader keyed on the
 * heat number carries the column captions and the heat itself, and a Detail line shows lane, car,
 * name and categories. A before-print hook on the header asks for a new page at heat boundaries
 * that startsPage picks from the number of lanes in use. Header captions and detail fields share
 * the same column rects, so each caption sits above its value.
 */
#include "HeatScheduleReport.h"

#include "BandReport.h"
#include "CommonBands.h"
#include "PageSetup.h"

namespace {

constexpr qreal kLine = CommonBands::kLineHeight;
constexpr qreal kHeaderLine = 16;
constexpr qreal kHeaderPoints = 10;

// An empty heat, lane or car number prints nothing. An entry without a heat groups under an empty
// string.
QVariant optionalNumber(const std::optional<int>& v)
{
    return v ? QVariant(*v) : QVariant(QString());
}

} // namespace

QString HeatScheduleReport::nameMisc(const RacerRow& racer)
{
    // e.g. "Ann Lee - Comet".
    return racer.FIRST + ' ' + racer.LAST + (racer.MISC.isEmpty() ? " " : " - ") + racer.MISC;
}

bool HeatScheduleReport::startsPage(int heat, int lanesUsedCount)
{
    // h is the heat number less one, so heats 1 and 2 never start a page. More than 4 lanes break
    // every 5 heats, 4 lanes every 6 and 3 lanes every 8; fewer lanes never break. With 4 lanes,
    // heats 7 and 13 start pages, so page one holds heats 1–6.
    const int h = heat - 1;
    if (h <= 1)
        return false;
    return (lanesUsedCount > 4 && h % 5 == 0) || (lanesUsedCount == 4 && h % 6 == 0) ||
           (lanesUsedCount == 3 && h % 8 == 0);
}

ReportDocument HeatScheduleReport::build(const std::vector<RacerRow>& scheduled, int lanesUsedCount,
                                         const ReportCaptions& captions)
{
    const qreal width = PageSetup::printableWidth();
    BandReport report("Heat Schedule");
    report.setRecordCount(int(scheduled.size()));
    const auto row = [&scheduled](const PrintContext& c) -> const RacerRow& {
        return scheduled[size_t(c.record)];
    };

    ReportBand& title = report.addBand("QRBand5", BandKind::Title, 30);
    title.addCaption("Korvex", {0, 0, 70, kLine}, "Korvex II");
    title.addCaption("lRaceName2", {80, 0, 100, kLine}, captions.raceName);
    title.addCaption("QRLSet", {190, 0, 200, kLine}, "Heat Schedule    Set " + captions.QRLSet);
    title.addCaption("PeriodLabel", {400, 0, 50, kLine}, "Period");
    title.addCaption("QRLPeriod", {452, 0, width - 452, kLine}, captions.QRLPeriod);

    // Lane and car stay narrow so the name and car name get what the page has left; the
    // categories hold a team of five wide letters at a size still easily read.
    const QRectF heatLabel{0, 0, 28, kLine}, heat{30, 0, 30, kLine}, lane{62, 0, 30, kLine},
        car{96, 0, 44, kLine}, name{144, 0, 228, kLine};
    // The three category columns are 52 wide and 56 apart from width-164. Column 3 spans width-52
    // to width, ending exactly at the right edge.
    const auto group = [width](int k) { return QRectF(width - 164 + 56 * (k - 1), 0, 52, kLine); };
    // Shrinks an 18-point column to the 16-point header height.
    const auto headerRect = [](QRectF r) { return r.adjusted(0, 0, 0, kHeaderLine - kLine); };

    ReportBand& header = report.addBand("QRScheduleGroup", BandKind::GroupHeader, kHeaderLine);
    header.setColor(captions.printerStyle.headerColor());
    // Each new heat number starts a new group and so prints the header again.
    header.setGroupExpression(
        [&scheduled](int record) { return optionalNumber(scheduled[size_t(record)].HEAT); });
    header.setKeepTogether(true);
    header.setReprintOnNewPage(true);
    header.addCaption("HeatLabel", headerRect(heatLabel), "Heat");
    header
        .addData("HEAT", headerRect(heat),
                 [row](const PrintContext& c) { return optionalNumber(row(c).HEAT); })
        .sheetLabel = "Heat";
    header.addCaption("LaneLabel", headerRect(lane), "Lane", Qt::AlignHCenter);
    header.addCaption("CarLabel", headerRect(car), "Car #", Qt::AlignHCenter);
    header.addCaption("NameMiscLabel", headerRect(name), "Name-Misc");
    for (int k = 1; k <= 3; ++k)
        header.addCaption("QRLSched" + QString::number(k), headerRect(group(k)),
                          captions.categoryNames[k - 1]);
    for (const ReportField& f : header.fields())
        header.field(f.name).pointSize = kHeaderPoints;

    // QRScheduleGroupBeforePrint
    header.setBeforePrint([row, lanesUsedCount](ReportBand& band, const PrintContext& c) {
        // A missing heat counts as 0, giving h = -1, so no page break.
        if (startsPage(row(c).HEAT.value_or(0), lanesUsedCount))
            band.requestNewPage();
    });

    ReportBand& detail = report.addBand("QRScheduleDetail", BandKind::Detail, kLine);
    detail
        .addData(
            "LANE", lane, [row](const PrintContext& c) { return optionalNumber(row(c).LANE); },
            Qt::AlignHCenter)
        .sheetLabel = "Lane";
    detail
        .addData(
            "CAR_NUM", car, [row](const PrintContext& c) { return optionalNumber(row(c).CAR_NUM); },
            Qt::AlignHCenter)
        .sheetLabel = "Car #";
    // A long name with a long car name takes two lines rather than run into the categories.
    ReportField& nameMiscField =
        detail.addData("NameMisc", name, [row](const PrintContext& c) { return QVariant(nameMisc(row(c))); });
    nameMiscField.wrap = true;
    nameMiscField.sheetLabel = "Name-Misc";
    for (int k = 1; k <= 3; ++k)
        detail
            .addData("GROUP" + QString::number(k), group(k),
                     [row, k](const PrintContext& c) { return QVariant(row(c).group(k)); })
            .sheetLabel = captions.categoryNames[k - 1];

    // No set-period caption in this footer.
    CommonBands::addPageFooter(report, "QRBand7", QString(), captions);
    return report.run();
}
