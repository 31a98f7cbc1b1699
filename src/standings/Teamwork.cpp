/*
 * Ranks the team report rows of one category and picks the teamwork award from the ranked rows.
 * inReportOrder sorts a copy of the rows it is given. awardTeam walks the sorted rows in runs of
 * neighbouring rows that sameTeam joins by team name and group number.
 */
#include "Teamwork.h"

#include "NameOrder.h"
#include "StandingsMath.h"

#include <algorithm>

std::vector<TeamReportRow> Teamwork::inReportOrder(std::vector<TeamReportRow> rows, const QLocale& locale)
{
    const QCollator collator = NameOrder::collator(locale);
    // A stable sort keeps the input order of rows the comparator finds equal, so each team's
    // members keep their order.
    std::stable_sort(rows.begin(), rows.end(), [&collator](const TeamReportRow& x, const TeamReportRow& y) {
        const TeamRow& a = x.team;
        const TeamRow& b = y.team;
        // An empty average is no average, not the fastest one.
        if ((a.Runs > 0) != (b.Runs > 0))
            return a.Runs > 0;
        if (a.Runs > 0 && StandingsMath::exceeds(b.T_Avg, a.T_Avg))
            return true;
        if (a.Runs > 0 && StandingsMath::exceeds(a.T_Avg, b.T_Avg))
            return false;
        return collator.compare(a.Team, b.Team) < 0;
    });
    return rows;
}

QString Teamwork::awardTeam(const std::vector<TeamReportRow>& rows)
{
    QString award;
    // Any spread below this start value can win. Because the comparison is strict, a later team
    // with an equal spread never displaces the earlier one.
    double best = 99999.9;
    for (size_t first = 0; first < rows.size();) {
        size_t last = first;
        while (last + 1 < rows.size() && sameTeam(rows, last + 1, first))
            ++last;
        // Last member's average minus first member's, for example 12.5 - 12.0 = 0.5.
        const double spread = rows[last].racer.R_AVG - rows[first].racer.R_AVG;
        if (StandingsMath::exceeds(best, spread) && StandingsMath::exceeds(spread, 0)) {
            best = spread;
            award = rows[first].team.Team;
        }
        first = last + 1;
    }
    return award;
}
