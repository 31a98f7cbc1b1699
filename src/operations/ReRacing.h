#pragma once

#include "store/RaceRows.h"

#include <QList>
#include <optional>

class RaceRecalculation;
class RaceSession;

// Correcting results already accepted: one car's result in one lane is voided and the car runs
// that lane again in a heat after those still scheduled, or every result of a faulty lane is
// erased and the lane is out of use for the rest of the race.
class ReRacing
{
public:
    // What became of one of the two numbers of an entry.
    enum class Entry {
        Absent, // none given
        Accepted,
        NoHeats,    // the car or the lane has no result at all
        NotRunning, // the car is not running: its added heat would never run
        NotInLane,  // the car has results, none of them in this lane
    };

    struct LaneTime
    {
        int lane = 0;
        double time = 0.0;
    };

    // A car and a lane as checked. The car's results come in the order recorded: a lane listed
    // again belongs to a later set.
    struct Check
    {
        Entry car = Entry::Absent;
        Entry lane = Entry::Absent;
        std::optional<RacerRow> racer; // when the car is accepted
        QList<LaneTime> results;
        bool valid() const { return car == Entry::Accepted && lane == Entry::Accepted; }
    };

    enum class LaneRefusal {
        None,
        NotALane, // outside 1 to 6
        NoHeats,
        OnlyLane, // no lane would be left to race on
    };

    struct LaneRemoval
    {
        LaneRefusal refusal = LaneRefusal::None;
        int deleted = 0; // results erased
        int behind = 0;  // running cars now short of heats, owed make-up heats
    };

    explicit ReRacing(RaceRecalculation& recalc);

    // A visit to re-racing begins: the first heat tried for a re-raced car is the one after the
    // schedule. False when no result exists to re-run.
    bool begin();
    int NextReRaceHeat() const { return m_nextReRaceHeat; }
    // The highest scheduled heat + 1; 1 when nothing is scheduled.
    int NextHeatAfterSchedule() const;

    // Whether the car may be re-raced in the lane; nothing is changed. A lane is compared with
    // the car only when both are accepted on their own.
    Check check(std::optional<int> car, std::optional<int> lane) const;

    // Voids the car's earliest result in the lane and adds the car to a heat in that lane, then
    // rebuilds every figure, all in one transaction. The added heat, or nothing when the entry
    // is not valid.
    std::optional<int> reRace(int car, int lane);

    // Why the lane's results may not be erased, or None.
    LaneRefusal laneRemovalRefusal(int lane) const;
    // Erases every result of the lane and takes it out of use, then rebuilds every figure and
    // shows the Setup page, all in one transaction. Refused lanes change nothing.
    LaneRemoval removeLane(int lane);

private:
    bool heatsInLane(int lane) const;

    RaceRecalculation& m_recalc;
    RaceSession& m_session;
    int m_nextReRaceHeat = 0;
};
