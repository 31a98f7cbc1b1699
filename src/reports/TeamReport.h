#pragma once

#include "ReportCaptions.h"
#include "ReportDocument.h"
#include "store/RaceRows.h"

#include <QStringList>
#include <vector>

// The teams of one category, fastest team average first, each with its running, competing
// members and their overall and team places; the team whose members raced closest together
// gets the teamwork award.
class TeamReport
{
public:
    static constexpr const char* kAward = "TEAMWORK AWARD";
    static QString noTeamsText(const QString& categoryName) { return "No " + categoryName + " teams exist."; }

    // The other two categories beside `grouping` (1..3), in their order.
    static std::pair<int, int> otherGroupings(int grouping);

    // Each member's place inside its team: a member whose average is less than the tie window
    // (TieTime, milliseconds) from the member before and who ran as many heats reads "Tie"; the
    // others read their position, so ties use up numbers ("1", "Tie", "3"). A team's first
    // member is compared with an average and heats count of 0.
    static QStringList teamPlaces(const std::vector<TeamReportRow>& rows, double TieTime);

    // `grouping`: 1..3, the category; its name is the report's title.
    static ReportDocument build(const std::vector<TeamReportRow>& rows, int grouping, double TieTime,
                                bool teamPerPage, const ReportCaptions& captions);
};
