#pragma once

#include "AverageRecord.h"
#include "StandingsModel.h"

#include <QLocale>

class RaceStore;

// The standings of the open race, each worked out from the racers and the raw results and
// stored in one transaction.
class Standings
{
public:
    // R_AVG and HEATS_RUN of every racer from its results; racers without a car number are
    // deleted. Returns the first car number in car-number order (0 when there is none), which
    // becomes the entry screen's current car number.
    static int CalcRacerAverages(RaceStore& store);

    // PLACE of every running, competing racer, with ties inside TieTime (milliseconds).
    static void CalcPlaces(RaceStore& store, double tieTimeMs);

    // The track record among running, competing racers and the average of each lane.
    // Times of 0 or less and lanes outside 1 to 6 never count.
    static AverageRecord CalcAverageRecord(const RaceStore& store, const QLocale& locale = QLocale::system());

    // Rebuilds the team rows from the racers' groups; returns the three pick lists.
    static TeamNameLists FixTeamNames(RaceStore& store);

    // Runs and T_Avg of every team row; a team named by a racer but missing is created.
    static void CalcTeamAverages(RaceStore& store);

    // Whether any result is stored.
    static bool HeatsExist(const RaceStore& store);

    // "%7.4f" with the decimal separator of the given locale.
    static QString timeText(double seconds, const QLocale& locale);
};
