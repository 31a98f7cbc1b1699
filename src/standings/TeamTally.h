#pragma once

#include "store/RaceRows.h"

#include <QHash>
#include <array>
#include <vector>

// The team figures kept result by result: the accept pass adds each stored result, the rebuild
// replays every result the same way, so both give the same bits.
class TeamTally
{
public:
    explicit TeamTally(std::vector<TeamFigures>& teams);

    // The team rows a racer's results count in, -1 where none: a non-competing racer counts in
    // no team. A team named by the racer but without a row is made when makeMissing is set.
    std::array<int, 3> teamsOf(const RacerRow& racer, bool makeMissing);
    // `runs` more results of members, summing to `tenThousandths`.
    void add(int team, int runs, qint64 tenThousandths);

private:
    std::vector<TeamFigures>& m_teams;
    QHash<QString, int> m_index;
};
