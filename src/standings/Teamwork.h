#pragma once

#include "store/RaceRows.h"

#include <QLocale>
#include <QString>
#include <vector>

// The teams of one category as the team report ranks them, and the teamwork award among them.
namespace Teamwork {

// The teams in ranking order: the fastest team average first, teams without a counted run
// after all others, equal averages by team name as people sort them; each team's members keep
// their order. `rows` as RaceStore::teamReport gives them.
std::vector<TeamReportRow> inReportOrder(std::vector<TeamReportRow> rows, const QLocale& locale = QLocale());

// The team with the smallest spread between its first and its last member's average; a spread
// of 0 never wins and on equal spreads the earlier team keeps it. Empty when no team qualifies.
// `rows` in ranking order (inReportOrder).
QString awardTeam(const std::vector<TeamReportRow>& rows);

// Whether rows a and b belong to one team.
inline bool sameTeam(const std::vector<TeamReportRow>& rows, size_t a, size_t b)
{
    return rows[a].team.Team == rows[b].team.Team && rows[a].team.GroupN == rows[b].team.GroupN;
}

} // namespace Teamwork
