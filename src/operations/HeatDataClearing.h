#pragma once

class RaceRecalculation;

// Throwing racing results away while keeping the racers.
class HeatDataClearing
{
public:
    // "&Start Over - clear ALL heats - leave racers.": asks, then empties the results and every
    // figure, unassigns every racer and clears the record. Returns true when cleared; the
    // caller then recalculates the captions, empties the on-deck texts and shows the Setup tab.
    static bool startOver(RaceRecalculation& recalc);

    // "Clear this Period only.": asks, then deletes each car's result of the current period (when
    // results of it exist), removes the schedule and rebuilds everything, in one transaction.
    // The set and period name the schedule in the question. Returns true when cleared.
    static bool clearThisPeriod(RaceRecalculation& recalc, int CurrentSet, int CurrentPeriod);
};
