/*
 * Builds the speed report. Detail rows are sorted into race order and reduced to one line per
 * racer. A BandReport is then given a title, a column header, a group-header band printed once per
 * racer, and a page footer holding the spread. The spread is worked out once, before layout. The
 * data lambdas index `racers` by the print context's record, and run() lays the report out inside
 * build while that vector is still alive. The title, header and racer lines all print at 10
 * points.
 */
#include "SpeedReport.h"

#include "BandReport.h"
#include "CommonBands.h"
#include "PageSetup.h"
#include "ResultRows.h"
#include "standings/ExactAverage.h"
#include "standings/StandingsMath.h"

namespace {

constexpr qreal kLine = RacerColumns::kHeight;
constexpr qreal kPoints = 10;
// Columns shared by the header and the racer lines.
using namespace RacerColumns;

bool sameTime(double a, double b)
{
    // Two averages are equal when they fall within a window of zero, as
    // StandingsMath::withinWindow decides it.
    return StandingsMath::withinWindow(a, b, 0);
}

void setPoints(ReportBand& band, qreal points)
{
    for (const ReportField& f : band.fields())
        band.field(f.name).pointSize = points;
}

} // namespace

double SpeedReport::firstToLast(const std::vector<RacerRow>& racers, int EndTime)
{
    // With no racers the spread is 0.
    if (racers.empty())
        return 0;
    size_t last = racers.size() - 1;
    // Walks back over trailing racers whose average is the end time. It stops at index 0, so when
    // every racer is a non-finish, a and b are the same racer and the spread comes out 0.
    while (last > 0 && sameTime(racers[last].R_AVG, EndTime))
        --last;
    // Worked out from the exact sums and rounded once, halves up, as an official checks it by
    // hand; equal averages give 0, never a "-0.0000".
    const RacerRow& a = racers.front();
    const RacerRow& b = racers[last];
    // A racer with no heats counts as one, so den is never zero.
    const qint64 na = qMax(a.HEATS_RUN, 1), nb = qMax(b.HEATS_RUN, 1);
    // num/den equals b's average less a's, cross-multiplied so it stays in ExactAverage's whole
    // units.
    const qint64 num =
        ExactAverage::sumOf(b.R_AVG, int(nb)) * na - ExactAverage::sumOf(a.R_AVG, int(na)) * nb;
    const qint64 den = na * nb;
    // Rounds half away from zero, by magnitude, so integer division's truncation cannot skew
    // negatives. For example, num 3 and den 2 give (6+2)/4 = 2, and num −3 gives −2. num 0 gives
    // 0.
    const qint64 q = num >= 0 ? (2 * num + den) / (2 * den) : -((-2 * num + den) / (2 * den));
    return ExactAverage::toSeconds(q);
}

ReportDocument SpeedReport::build(const std::vector<DetailRow>& rows, int EndTime,
                                  const ReportCaptions& captions)
{
    const qreal width = PageSetup::printableWidth();
    const PrinterStyle style = captions.printerStyle;
    // One entry per racer, in race order; the record count below counts racers, not result rows.
    const std::vector<RacerRow> racers = ResultRows::racers(ResultRows::inRaceOrder(rows));
    const double diff = firstToLast(racers, EndTime);

    BandReport report("Speed Report");
    report.setRecordCount(int(racers.size()));
    const auto racer = [&racers](const PrintContext& c) -> const RacerRow& {
        return racers[size_t(c.record)];
    };

    ReportBand& title =
        CommonBands::addTitle(report, "QRBand1", "lRaceName3", captions, "SpeedTitle", "Speed Report");
    setPoints(title, kPoints);

    ReportBand& header = report.addBand("QRBand11", BandKind::ColumnHeader, kLine);
    header.setColor(style.headerColor());
    header.addCaption("CarLabel", kCar, "Car #", Qt::AlignHCenter);
    header.addCaption("NameLabel", kName, "Name");
    for (int k = 1; k <= 3; ++k)
        header.addCaption("QRLSpdG" + QString::number(k), groupColumn(k), captions.categoryNames[k - 1],
                          Qt::AlignHCenter);
    header.addCaption("PlaceLabel", kPlace, "Place", Qt::AlignHCenter);
    header.addCaption("AverageLabel", kAverage, "Average", Qt::AlignRight);
    header.addCaption("HeatsLabel", kHeats, "Heats", Qt::AlignHCenter);
    setPoints(header, kPoints);

    // One line a racer, printed as the racer's group starts; there is no detail band.
    ReportBand& line = report.addBand("QRGroup1", BandKind::GroupHeader, kLine);
    line.setColor(style.groupColor());
    // Each record is a different racer, so every record starts a new group and prints its own
    // line.
    line.setGroupExpression([&racers](int record) { return QVariant(racers[size_t(record)].RecordID); });
    line.addData(
        "CAR_NUM", kCar,
        [racer](const PrintContext& c) { return CommonBands::optionalNumber(racer(c).CAR_NUM); },
        Qt::AlignHCenter);
    line.addData("Name", kName,
                 [racer](const PrintContext& c) { return QVariant(racer(c).FIRST + ' ' + racer(c).LAST); });
    for (int k = 1; k <= 3; ++k)
        line.addData(
            "GROUP" + QString::number(k), groupColumn(k),
            [racer, k](const PrintContext& c) { return QVariant(racer(c).group(k)); }, Qt::AlignHCenter);
    line.addData(
        "PLACE", kPlace, [racer](const PrintContext& c) { return CommonBands::placeValue(racer(c).PLACE); },
        Qt::AlignHCenter);
    line.addData(
            "R_AVG", kAverage, [racer](const PrintContext& c) { return CommonBands::average(racer(c)); },
            Qt::AlignRight)
        .mask = "#0.0000";
    line.addData(
        "HEATS_RUN", kHeats, [racer](const PrintContext& c) { return QVariant(racer(c).HEATS_RUN); },
        Qt::AlignHCenter);
    setPoints(line, kPoints);

    // The spreadsheet's columns.
    CommonBands::setRacerSheetLabels(line, captions);

    // QRGroup1BeforePrint: the line shades itself, with no reset at page tops; it starts grey,
    // so the first racer prints white.
    line.setBeforePrint(
        [style](ReportBand& band, const PrintContext&) { band.setColor(style.shade(band.color())); });

    // Two lines high; the spread prints on the first line.
    ReportBand& footer = CommonBands::addPageFooter(report, "QRBand12", "QRLSetPeriod5", captions,
                                                    2 * CommonBands::kLineHeight);
    // The spread is a number of its own, so a spreadsheet keeps it one.
    footer.addCaption("QRLDiff", {width / 2 - 190, 0, 250, CommonBands::kLineHeight}, kDiffCaption,
                      Qt::AlignRight);
    footer
        .addData("QRLDiffValue", {width / 2 + 62, 0, 80, CommonBands::kLineHeight},
                 [diff](const PrintContext&) { return QVariant(diff); })
        .mask = "0.0000";
    // Gives the spread a spreadsheet column of its own, under the caption's text.
    footer.field("QRLDiffValue").sheetLabel = kDiffCaption;
    return report.run();
}
