#pragma once

#include "AverageRecord.h"
#include "store/RaceRows.h"

#include <QLocale>
#include <QStringList>
#include <array>
#include <optional>
#include <unordered_map>
#include <vector>

class RaceStore;

// The team names of the three groupings, in the order they first occur among the racers.
using TeamNameLists = std::array<QStringList, 3>;

// The racers, results and teams of the open race held in memory while the standings are worked
// out: read once, computed, and written back in one go (only what changed).
class StandingsModel
{
public:
    using Team = TeamFigures;

    void loadRacers(const RaceStore& store);
    void loadHeats(const RaceStore& store);
    void loadTeams(const RaceStore& store);

    // One team row per distinct non-empty GROUPn value, figures empty.
    TeamNameLists fixTeamNames();
    // Drops racers without a car number, then R_AVG and HEATS_RUN of every racer from its
    // results (PLACE emptied when it has none). Returns the first car number, 0 when none.
    int racerAverages();
    // Runs and T_Avg of every team from the results of its competing members.
    void teamAverages();
    // PLACE of every running, competing racer.
    void places(double tieTimeMs);

    // The track record among running, competing racers and the average of each lane, from the
    // figures held now (after racerAverages they are the fresh ones).
    AverageRecord averageRecord(const QLocale& locale) const;

    // Deletes the dropped racers and stores the figures that changed.
    void writeRacers(RaceStore& store) const;
    // Replaces the team rows.
    void writeTeams(RaceStore& store) const;

    const std::vector<RacerRow>& racers() const { return m_racers; }
    const std::vector<Team>& teams() const { return m_teams; }

private:
    struct Figures
    {
        double R_AVG = 0;
        int HEATS_RUN = 0;
        QString PLACE;
    };

    struct ResultSum
    {
        int runs = 0;
        qint64 tenThousandths = 0;
    };
    // Each racer's results, counted and summed in one pass over them.
    const std::vector<ResultSum>& resultSums();

    std::vector<RacerRow> m_racers; // car-number order, then order of entry
    std::vector<ResultSum> m_sums;  // by racer, while m_racers and m_heats are as summed
    bool m_summed = false;
    std::unordered_map<qint64, Figures> m_loaded;
    std::vector<qint64> m_removed;
    std::vector<HeatRow> m_heats; // order recorded
    std::vector<Team> m_teams;
};
