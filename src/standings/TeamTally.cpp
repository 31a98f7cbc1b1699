/*
 * Looks up and adds to team rows held by reference in a caller's vector, which must outlive the
 * tally. The constructor indexes each row by its key. teamsOf() finds the row indices of a racer's
 * three groupings, appending missing rows when asked. add() folds a racer's runs and exact time
 * sum into one row.
 */
#include "TeamTally.h"

#include "ExactAverage.h"

TeamTally::TeamTally(std::vector<TeamFigures>& teams) : m_teams(teams)
{
    m_index.reserve(qsizetype(teams.size()));
    for (size_t i = 0; i < teams.size(); ++i)
        m_index.insert(teams[i].key(), int(i));
}

std::array<int, 3> TeamTally::teamsOf(const RacerRow& racer, bool makeMissing)
{
    std::array<int, 3> out{-1, -1, -1};
    // A racer who is not competing belongs to no team: all three entries stay -1.
    if (!racer.isCompeting())
        return out;
    for (int k = 1; k <= 3; ++k) {
        const QString name = racer.group(k);
        if (name.isEmpty())
            continue;
        const QString groupN = QString::number(k);
        const QString key = TeamFigures::key(groupN, name);
        auto it = m_index.constFind(key);
        if (it != m_index.constEnd()) {
            out[k - 1] = *it;
        } else if (makeMissing) {
            m_teams.push_back({groupN, name, std::nullopt, std::nullopt});
            out[k - 1] = int(m_teams.size() - 1);
            m_index.insert(key, out[k - 1]);
        }
    }
    return out;
}

void TeamTally::add(int team, int runs, qint64 tenThousandths)
{
    // Exact sums: adding a racer's results at once or one by one gives the same bits.
    TeamFigures& t = m_teams[size_t(team)];
    const int before = t.Runs.value_or(0);
    // The exact sum is rebuilt from the stored average and run count; an empty row starts from 0
    // runs and sum 0.
    const qint64 sum = ExactAverage::sumOf(t.T_Avg.value_or(0), before) + tenThousandths;
    t.Runs = before + runs;
    t.T_Avg = ExactAverage::average(sum, *t.Runs);
}
