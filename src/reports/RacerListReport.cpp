/*
 * Builds the racer list as a band report: a title line, a coloured column header, one detail line
 * per racer and the shared page footer, then runs it into a laid-out document. The detail parts
 * read the racer for the context's record through one shared lambda. The header's before-print
 * handler sets the detail band to light grey and the detail's own handler flips it each row, so
 * shading restarts white under every header. The same detail handler hides place and average for
 * racers without a standing and shifts a not-running car number to the left.
 */
#include "RacerListReport.h"

#include "BandReport.h"
#include "CommonBands.h"
#include "PageSetup.h"

namespace {

constexpr qreal kLine = CommonBands::kLineHeight;

QVariant carNumber(const RacerRow& r)
{
    // A racer without a car number gives an empty string, so the not-running form becomes just
    // "--".
    return r.CAR_NUM ? QVariant(*r.CAR_NUM) : QVariant(QString());
}

} // namespace

QString RacerListReport::QRLTitle(RacerListOrder order)
{
    return order == RacerListOrder::ByCarNumber ? QStringLiteral("Car Number") : QStringLiteral("Racer Name");
}

ReportDocument RacerListReport::build(const std::vector<RacerRow>& racers, RacerListOrder order,
                                      const ReportCaptions& captions)
{
    const qreal width = PageSetup::printableWidth();
    const PrinterStyle style = captions.printerStyle;
    BandReport report("Racers by " + QRLTitle(order));
    report.setRecordCount(int(racers.size()));

    ReportBand& title = report.addBand("QRBand3", BandKind::Title, 30);
    title.addCaption("Korvex", {0, 0, 70, kLine}, "Korvex II");
    title.addCaption("Legend", {72, 0, 162, kLine}, "( -- #  =  Not Running)");
    // The race name is centred between two 236-point edges: with a 540-point printable width (612
    // less two 36-point margins) the box runs from 236 to 304, 68 points wide.
    title.addCaption("lRaceName1", {236, 0, width - 2 * 236, kLine}, captions.raceName, Qt::AlignHCenter);
    // Right-aligned in the last 200 points, from 340 to 540 on that page.
    title.addCaption("QRLTitle", {width - 200, 0, 200, kLine}, "Racers by " + QRLTitle(order),
                     Qt::AlignRight);

    // The car column holds a not-running "--99999"; the name gets what the page has left.
    const QRectF car{0, 0, 48, kLine}, name{52, 0, 196, kLine}, place{432, 0, 44, kLine},
        average{480, 0, width - 480, kLine};
    // Category columns are 56 points wide at a 60-point pitch: k=1 starts at 252, k=2 at 312, k=3
    // at 372 and ends at 428, just before the place column at 432.
    const auto group = [](int k) { return QRectF(252 + 60 * (k - 1), 0, 56, kLine); };

    ReportBand& header = report.addBand("QRBand2", BandKind::ColumnHeader, kLine);
    header.setColor(style.headerColor());
    header.addCaption("HeaderCar", car, "Car #", Qt::AlignRight);
    header.addCaption("HeaderName", name, "Name");
    for (int k = 1; k <= 3; ++k)
        header.addCaption("QRLGroup" + QString::number(k), group(k), captions.categoryNames[k - 1],
                          Qt::AlignHCenter);
    header.addCaption("HeaderPlace", place, "Place", Qt::AlignHCenter);
    header.addCaption("HeaderAverage", average, "Average", Qt::AlignRight);

    ReportBand& detail = report.addBand("DetailBand2", BandKind::Detail, kLine);
    // Indexes racers by the context's record with no bound check, so the record count set above
    // must match the vector; racers is held by reference and must live until run() returns below.
    const auto row = [&racers](const PrintContext& c) -> const RacerRow& { return racers[size_t(c.record)]; };
    detail
        .addData("QRLabel45", car,
                 [row](const PrintContext& c) {
                     const RacerRow& r = row(c);
                     // A not-running car 12 prints as "--12"; a running one prints the bare
                     // number.
                     return r.RUNNING ? carNumber(r) : QVariant("--" + carNumber(r).toString());
                 })
        .sheetLabel = "Car #";
    // A name too long for one line takes two: first name above the last.
    ReportField& nameField = detail.addData(
        "Name", name, [row](const PrintContext& c) { return QVariant(row(c).FIRST + ' ' + row(c).LAST); });
    nameField.wrap = true;
    nameField.sheetLabel = "Name";
    for (int k = 1; k <= 3; ++k)
        detail
            .addData(
                "GROUP" + QString::number(k), group(k),
                [row, k](const PrintContext& c) { return QVariant(row(c).group(k)); }, Qt::AlignHCenter)
            .sheetLabel = captions.categoryNames[k - 1];
    detail
        .addData(
            "PLACE", place, [row](const PrintContext& c) { return CommonBands::placeValue(row(c).PLACE); },
            Qt::AlignHCenter)
        .sheetLabel = "Place";
    ReportField& averageField = detail.addData(
        "R_AVG", average, [row](const PrintContext& c) { return CommonBands::average(row(c)); },
        Qt::AlignRight);
    averageField.mask = "#0.0000";
    averageField.sheetLabel = "Average";

    // The first row under every header prints white.
    header.setBeforePrint(
        [&detail](ReportBand&, const PrintContext&) { detail.setColor(PrinterStyle::lightGrey()); });

    // DetailBand2BeforePrint
    detail.setBeforePrint([row, style](ReportBand& band, const PrintContext& c) {
        const RacerRow& r = row(c);
        // After the header sets light grey, the first row turns white, the second grey and so on;
        // a slow printer's shade keeps every row white.
        band.setColor(style.shade(band.color()));
        // A zero average or a racer not competing means no standing; place and average are set
        // both ways on every row because the band's parts keep their state from one record to the
        // next.
        const bool noStanding = r.R_AVG == 0 || !r.isCompeting();
        band.field("PLACE").enabled = !noStanding;
        band.field("R_AVG").enabled = !noStanding;
        // A non-running racer's number stands out to the left.
        band.field("QRLabel45").alignment = r.RUNNING ? Qt::AlignRight : Qt::AlignLeft;
    });

    // The footer carries the set and period caption; run() then lays every band out into pages.
    CommonBands::addPageFooter(report, "QRBand4", "QRLSetPeriod1", captions);
    return report.run();
}
