/*
 * Builds the team report for one category. Rows are put into report order, and the team places and
 * the award team are computed over that order before layout. Band lambdas read `rows` and `places`
 * by record index, and both are captured by reference, so run() is called inside build while they
 * exist. Each team prints under a two-line group header: its figures on the first line, column
 * captions on the second. Each member prints on a detail line. Print hooks restart pages per team
 * when asked, show the award only in its team's header, and re-shade member lines.
 */
#include "TeamReport.h"

#include "BandReport.h"
#include "CommonBands.h"
#include "PageSetup.h"
#include "standings/ExactAverage.h"
#include "standings/StandingsMath.h"
#include "standings/Teamwork.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kLine = 16;
constexpr qreal kPoints = 10;

// Detail columns; the header's lower line names them.
const QRectF kCar{0, 0, 45, kLine}, kName{48, 0, 150, kLine}, kGroupA{202, 0, 64, kLine},
    kGroupB{270, 0, 64, kLine}, kRuns{338, 0, 40, kLine}, kAverage{382, 0, 52, kLine},
    kOverall{442, 0, 46, kLine}, kTeamPlace{492, 0, 48, kLine};

// The same column one line lower, for the header's second line.
QRectF lower(QRectF r)
{
    return r.translated(0, kLine);
}

} // namespace

std::pair<int, int> TeamReport::otherGroupings(int grouping)
{
    // 1 gives (2,3), 2 gives (1,3) and 3 gives (1,2); any other value, e.g. 0, gives (1,3).
    return {grouping == 1 ? 2 : 1, grouping == 3 ? 2 : 3};
}

QStringList TeamReport::teamPlaces(const std::vector<TeamReportRow>& rows, double TieTime)
{
    const double window = StandingsMath::tieWindow(TieTime);
    QStringList out;
    int counter = 0;
    double previousAverage = 0;
    int previousHeats = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        // Counter and comparison values restart at each new team. A team's first member therefore
        // reads "Tie" only when it ran no heats and its average lies inside the window around 0.
        if (i == 0 || !Teamwork::sameTeam(rows, i, i - 1)) {
            counter = 0;
            previousAverage = 0;
            previousHeats = 0;
        }
        const RacerRow& r = rows[i].racer;
        // Strictly inside the window, unlike the overall places.
        const bool tie = StandingsMath::exceeds(window, std::abs(r.R_AVG - previousAverage)) &&
                         r.HEATS_RUN == previousHeats;
        ++counter;
        // The counter moves on even for a tie: averages 2.5000, 2.5000 and 2.6000 with equal heats
        // read "1", "Tie", "3".
        out << (tie ? QStringLiteral("Tie") : QString::number(counter));
        // Each member is compared with the one just before, not with the first of a tie, so a
        // chain of close averages can all read "Tie".
        previousAverage = r.R_AVG;
        previousHeats = r.HEATS_RUN;
    }
    return out;
}

ReportDocument TeamReport::build(const std::vector<TeamReportRow>& given, int grouping, double TieTime,
                                 bool teamPerPage, const ReportCaptions& captions)
{
    const std::vector<TeamReportRow> rows = Teamwork::inReportOrder(given);
    const PrinterStyle style = captions.printerStyle;
    // Only this name lookup clamps grouping to 1..3; otherGroupings below takes it as given.
    const QString category = captions.categoryNames[size_t(qBound(1, grouping, 3) - 1)];
    const std::pair<int, int> others = otherGroupings(grouping);
    const int a = others.first; // plain ints, not a structured binding: the lambdas below capture them
    const int b = others.second;
    // An empty name means no header shows the award.
    const QString award = Teamwork::awardTeam(rows);
    const QStringList places = teamPlaces(rows, TieTime);

    BandReport report("Teams by " + category);
    report.setRecordCount(int(rows.size()));
    const auto row = [&rows](const PrintContext& c) -> const TeamReportRow& {
        return rows[size_t(c.record)];
    };

    CommonBands::addTitle(report, "QRBand8", "lRaceName5", captions, "QRLTeamTitle", "Teams by " + category);

    ReportBand& header = report.addBand("QRTeamGroup", BandKind::GroupHeader, 2 * kLine);
    header.setColor(style.headerColor());
    // Rows are in report order, so one team's members are adjacent and form a single group.
    header.setGroupExpression([&rows](int record) { return QVariant(rows[size_t(record)].team.Team); });
    header.setKeepTogether(true);
    header.addCaption("QRLabel34", {0, 0, 80, kLine}, category, Qt::AlignRight);
    header.addData("TEAM", {84, 0, 50, kLine},
                   [row](const PrintContext& c) { return QVariant(row(c).team.Team); });
    // The award caption is in every team header; the before-print hook enables it only for the
    // award team.
    ReportField& teamwork = header.addCaption("LTeamwork", {138, 0, 110, kLine}, kAward);
    teamwork.bold = true;
    teamwork.color = style.teamworkColor();
    header.addCaption("TeamAvgLabel", {252, 0, 52, kLine}, "Team Avg");
    // A team with no run counted yet has no figures to show.
    header
        .addData(
            "T_AVG", {306, 0, 46, kLine},
            [row](const PrintContext& c) {
                // Teams with runs show the figure ExactAverage::shown makes from T_Avg and Runs;
                // the others get an empty text.
                return row(c).team.Runs > 0
                           ? QVariant(ExactAverage::shown(row(c).team.T_Avg, row(c).team.Runs))
                           : QVariant(QString());
            },
            Qt::AlignRight)
        .mask = "#0.0000";
    header.addCaption("TeamRunsLabel", {358, 0, 56, kLine}, "Team Runs");
    header.addData("RUNS", {416, 0, 24, kLine}, [row](const PrintContext& c) {
        return row(c).team.Runs > 0 ? QVariant(row(c).team.Runs) : QVariant(QString());
    });
    header.addCaption("PlaceLabel", {442, 0, 98, kLine}, "--Place--", Qt::AlignHCenter);
    header.addCaption("CarLabel", lower(kCar), "Car #", Qt::AlignHCenter);
    header.addCaption("NameLabel", lower(kName), "Name");
    header.addCaption("QRLGA", lower(kGroupA), captions.categoryNames[size_t(a - 1)], Qt::AlignHCenter);
    header.addCaption("QRLGB", lower(kGroupB), captions.categoryNames[size_t(b - 1)], Qt::AlignHCenter);
    header.addCaption("RunsLabel", lower(kRuns), "Runs", Qt::AlignHCenter);
    header.addCaption("AverageLabel", lower(kAverage), "Average", Qt::AlignRight);
    header.addCaption("OverallLabel", lower(kOverall), "Overall", Qt::AlignHCenter);
    header.addCaption("TeamLabel", lower(kTeamPlace), "Team", Qt::AlignHCenter);
    // Every header part prints at 10 points.
    for (const ReportField& f : header.fields())
        header.field(f.name).pointSize = kPoints;

    ReportBand& member = report.addBand("QRTeamDetail", BandKind::Detail, kLine);
    member.addData(
        "CAR_NUM", kCar,
        [row](const PrintContext& c) { return CommonBands::optionalNumber(row(c).racer.CAR_NUM); },
        Qt::AlignHCenter);
    member.addData("Name", kName, [row](const PrintContext& c) {
        return QVariant(row(c).racer.FIRST + ' ' + row(c).racer.LAST);
    });
    member.addData(
        "QRLGrpA", kGroupA, [row, a](const PrintContext& c) { return QVariant(row(c).racer.group(a)); },
        Qt::AlignHCenter);
    member.addData(
        "QRLGrpB", kGroupB, [row, b](const PrintContext& c) { return QVariant(row(c).racer.group(b)); },
        Qt::AlignHCenter);
    member.addData(
        "HEATS_RUN", kRuns, [row](const PrintContext& c) { return QVariant(row(c).racer.HEATS_RUN); },
        Qt::AlignHCenter);
    member
        .addData(
            "R_AVG", kAverage, [row](const PrintContext& c) { return CommonBands::average(row(c).racer); },
            Qt::AlignRight)
        .mask = "#0.0000";
    member.addData(
        "PLACE", kOverall,
        [row](const PrintContext& c) { return CommonBands::placeValue(row(c).racer.PLACE); },
        Qt::AlignHCenter);
    // places has one entry per row in the same order, so the record index picks this member's team
    // place.
    member.addData(
        "QRLabel19", kTeamPlace,
        [&places](const PrintContext& c) { return CommonBands::placeValue(places[c.record]); },
        Qt::AlignHCenter);
    for (const ReportField& f : member.fields())
        member.field(f.name).pointSize = kPoints;

    // The spreadsheet's columns: the team's figures beside each member's.
    for (const auto& [part, label] : std::initializer_list<std::pair<QString, QString>>{
             {"TEAM", category}, {"LTeamwork", "Award"}, {"T_AVG", "Team Avg"}, {"RUNS", "Team Runs"}})
        header.field(part).sheetLabel = label;
    for (const auto& [part, label] : std::initializer_list<std::pair<QString, QString>>{
             {"CAR_NUM", "Car #"},
             {"Name", "Name"},
             {"QRLGrpA", captions.categoryNames[size_t(a - 1)]},
             {"QRLGrpB", captions.categoryNames[size_t(b - 1)]},
             {"HEATS_RUN", "Runs"},
             {"R_AVG", "Average"},
             {"PLACE", "Overall Place"},
             {"QRLabel19", "Team Place"}})
        member.field(part).sheetLabel = label;

    // QRTeamGroupBeforePrint: the award is shown in its own team's header.
    header.setBeforePrint([teamPerPage, award, row](ReportBand& band, const PrintContext& c) {
        // With teamPerPage set, every team header asks for a new page.
        if (teamPerPage)
            band.requestNewPage();
        band.field("LTeamwork").enabled = !award.isEmpty() && row(c).team.Team == award;
    });
    // QRTeamGroupAfterPrint: every team's first member prints white.
    header.setAfterPrint(
        [&member](ReportBand&, const PrintContext&) { member.setColor(PrinterStyle::lightGrey()); });
    // QRTeamDetailBeforePrint
    member.setBeforePrint(
        [style](ReportBand& band, const PrintContext&) { band.setColor(style.shade(band.color())); });

    CommonBands::addPageFooter(report, "QRBand9", "QRLSetPeriod2", captions);
    // Runs while rows, places and the member band, all captured by reference, still exist.
    return report.run();
}
