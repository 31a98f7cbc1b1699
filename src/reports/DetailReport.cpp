/*
 * Builds the speed/detail report by flattening results into memo lines. Each racer's heats become
 * one or more lane-time lines, and every line is a report record that points back at its racer. A
 * GroupHeader keyed on that racer's RecordID prints the racer's figures above the racer's lines,
 * and a Detail band prints each line's text. The gathering loop expects each racer's rows to be
 * contiguous in race order and in the same order as ResultRows::racers returns them. The record
 * and lane averages arrive as ready text for the summary band.
 */
#include "DetailReport.h"

#include "BandReport.h"
#include "CommonBands.h"
#include "PageSetup.h"
#include "ResultRows.h"

namespace {

constexpr qreal kLine = CommonBands::kLineHeight;
constexpr qreal kHeaderLine = RacerColumns::kHeight;
constexpr qreal kHeaderPoints = 10;
using namespace RacerColumns;

// Moves a column down one header line, so each value sits under its caption in the two-line
// header.
QRectF lower(QRectF r)
{
    return r.translated(0, kHeaderLine);
}

// One printed lane-time line: which racer it belongs to and its text.
struct MemoLine
{
    // Points into the local `racers` vector, which is not changed after the lines are built and
    // lives until run returns.
    const RacerRow* racer;
    QString text;
};

} // namespace

QStringList DetailReport::laneTimeLines(const std::vector<HeatRow>& heats, const QLocale& locale)
{
    QLocale numbers = locale;
    numbers.setNumberOptions(QLocale::OmitGroupSeparator);
    QStringList out;
    // A new line starts every kEntriesPerLine entries, e.g. 8 heats give a line of 6 and a line of
    // 2. No heats give an empty list, so such a racer contributes no record. Each entry is the
    // lane, " - ", the time to four decimals without group separators, and eight spaces, e.g. "2 -
    // 3.1000        ".
    for (size_t i = 0; i < heats.size(); ++i) {
        if (i % kEntriesPerLine == 0)
            out << "Lane-Time   ";
        out.last() += QString::number(heats[i].LANE) + " - " + numbers.toString(heats[i].TIME, 'f', 4) +
                      QString(8, ' ');
    }
    return out;
}

ReportDocument DetailReport::build(const std::vector<DetailRow>& rows, const AverageRecord& record,
                                   const ReportCaptions& captions)
{
    const qreal width = PageSetup::printableWidth();
    const std::vector<DetailRow> ordered = ResultRows::inRaceOrder(rows);
    const std::vector<RacerRow> racers = ResultRows::racers(ordered);

    std::vector<MemoLine> lines;
    size_t at = 0;
    // `at` walks `ordered` once, and each racer takes the rows that follow with its RecordID.
    for (const RacerRow& r : racers) {
        std::vector<HeatRow> heats;
        for (; at < ordered.size() && ordered[at].racer.RecordID == r.RecordID; ++at)
            heats.push_back(ordered[at].heat);
        for (const QString& text : laneTimeLines(heats, QLocale::system()))
            lines.push_back({&r, text});
    }

    // The document's title names the saved file, which cannot hold a slash.
    BandReport report("Speed-Detail Report");
    // The record count is the number of lane-time lines, not the number of racers.
    report.setRecordCount(int(lines.size()));
    const auto racer = [&lines](const PrintContext& c) -> const RacerRow& {
        return *lines[size_t(c.record)].racer;
    };

    CommonBands::addTitle(report, "QRBand6", "lRaceName4", captions, "DetailTitle", "Speed/Detail Report");

    // QRDetailGroupBeforePrint's car number is the group expression: the racer's lines follow.
    ReportBand& group = report.addBand("QRDetailGroup", BandKind::GroupHeader, 2 * kHeaderLine);
    group.setColor(captions.printerStyle.headerColor());
    // All lines of one racer share this group value, so the racer's header goes with that racer's
    // run of lines.
    group.setGroupExpression(
        [&lines](int record) { return QVariant(lines[size_t(record)].racer->RecordID); });
    group.setKeepTogether(true);
    group.setReprintOnNewPage(true);
    group.addCaption("CarLabel", kCar, "Car #", Qt::AlignHCenter);
    group.addData("Name", kName,
                  [racer](const PrintContext& c) { return QVariant(racer(c).FIRST + ' ' + racer(c).LAST); });
    // The captions QRLabel5 to QRLabel7 carry category names 1 to 3.
    for (int k = 1; k <= 3; ++k)
        group.addCaption("QRLabel" + QString::number(k + 4), groupColumn(k), captions.categoryNames[k - 1],
                         Qt::AlignHCenter);
    group.addCaption("PlaceLabel", kPlace, "Place", Qt::AlignHCenter);
    group.addCaption("AverageLabel", kAverage, "Average", Qt::AlignRight);
    group.addCaption("HeatsLabel", kHeats, "Heats", Qt::AlignHCenter);
    group.addData(
        "CAR_NUM", lower(kCar),
        [racer](const PrintContext& c) { return CommonBands::optionalNumber(racer(c).CAR_NUM); },
        Qt::AlignHCenter);
    group.addData("MISC", lower(kName), [racer](const PrintContext& c) { return QVariant(racer(c).MISC); });
    for (int k = 1; k <= 3; ++k)
        group.addData(
            "GROUP" + QString::number(k), lower(groupColumn(k)),
            [racer, k](const PrintContext& c) { return QVariant(racer(c).group(k)); }, Qt::AlignHCenter);
    group.addData(
        "PLACE", lower(kPlace),
        [racer](const PrintContext& c) { return CommonBands::placeValue(racer(c).PLACE); }, Qt::AlignHCenter);
    group
        .addData(
            "R_AVG", lower(kAverage),
            [racer](const PrintContext& c) { return CommonBands::average(racer(c)); }, Qt::AlignRight)
        .mask = "#0.0000";
    group.addData(
        "HEATS_RUN", lower(kHeats), [racer](const PrintContext& c) { return QVariant(racer(c).HEATS_RUN); },
        Qt::AlignHCenter);
    // Every header field is set to 10 points at once, so this loop must follow the last addData on
    // the band.
    for (const ReportField& f : group.fields())
        group.field(f.name).pointSize = kHeaderPoints;

    // The spreadsheet's columns: the header's two lines side by side, then the lane times.
    CommonBands::setRacerSheetLabels(group, captions);

    // One 18-point line per record across the whole printable width.
    ReportBand& detail = report.addBand("QRDetailDetail", BandKind::Detail, kLine);
    detail.addData(
        "QRMemo1", {0, 0, width, kLine},
        [&lines](const PrintContext& c) { return QVariant(lines[size_t(c.record)].text); }, Qt::AlignHCenter);
    detail.field("QRMemo1").sheetLabel = "Lane-Time";

    CommonBands::addPageFooter(report, "QRDetailFooter", "QRLSetPeriod3", captions);

    // Three centred 18-point lines, at 0, 18 and 36.
    ReportBand& summary = report.addBand("QRBand13", BandKind::Summary, 3 * kLine);
    summary.addCaption("lSpdDetRecSpd", {0, 0, width, kLine}, record.recordLine, Qt::AlignHCenter);
    summary.addCaption("lSpdDetLanAvgA", {0, kLine, width, kLine}, record.laneHeading, Qt::AlignHCenter);
    summary.addCaption("lSpdDetLanAvgB", {0, 2 * kLine, width, kLine}, record.laneLine, Qt::AlignHCenter);
    return report.run();
}
