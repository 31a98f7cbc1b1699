#pragma once

#include <QtGlobal>
#include <functional>
#include <optional>
#include <vector>

// The lane rotation and heat forming of one period, worked out in memory over the running
// racers; the scheduler reads them from the racer table and writes the outcome back.
class HeatPlanner
{
public:
    struct Racer
    {
        qint64 RecordID = 0;
        int HEATS_RUN = 0;
        std::optional<bool> NOT_ASSIGNED; // true free, false scheduled, empty neither
        std::optional<int> LANE;
        std::optional<int> HEAT;
        int setLanes = 0; // lanes run in the current set, bit k-1 = lane k
        bool changed = false;
    };

    struct Due
    {
        int period = 1; // P: the period being scheduled
        int count = 0;  // N: cars this run will place
    };

    // racers: every running racer in speed order (the planner keeps the free ones apart
    // itself, so only the order among equals matters). lanesUsedMask must name a lane.
    HeatPlanner(std::vector<Racer>& racers, int lanesUsedMask);

    // P from the fewest heats run among the free racers, and N: the free racers that have run
    // exactly P - 1 heats. With even heat counts that is every free racer.
    Due findDue() const;

    // Places up to due.count of the free racers that have run due.period - 1 heats, in speed
    // order; the others are left as they are. `advance` is told of every car placed.
    void schedule(const Due& due, const std::function<void(int)>& advance = {});

    // Heats formed by the last schedule().
    int heatCount() const { return m_heatCount; }
    int placedCount() const { return m_placed; }

    // Numbers the heats backwards, so the heat formed first (the best averages) runs last.
    // Every racer with a heat number is renumbered, as the table is, except a car still waiting
    // in a heat of its own from before this run; returns how many were.
    int reverseHeats(int heats);

    // Adds one recorded lane to a car's lanes of the current set; a completed set starts over.
    static void collectLane(int& setLanes, int lane, int lanesUsedMask);

    static int capacityAtStart(int cars, int lanes);
    static int capacityAfterClose(int remaining, int lanes);

private:
    bool isFree(int i) const { return m_racers[i].NOT_ASSIGNED.value_or(false); }
    int firstFree() const;
    int nextFreeAfter(int i) const;
    void place(int i, int lane, int heat);
    void unlink(int i);
    void closeHeat();

    std::vector<Racer>& m_racers;
    int m_mask = 0;
    int m_waitingHeats = 0; // the highest heat of cars scheduled before this run
    std::vector<bool> m_placedHere;
    int m_notInUse = 0;
    int m_lanes = 0;

    // Free racers as a linked list in speed order; a placed racer is unlinked.
    std::vector<int> m_next;
    std::vector<int> m_prev;
    int m_head = -1;

    // Working values of one run.
    int m_due = 0;
    int m_heat = 1;
    int m_taken = 0;
    int m_cursor = 0;
    int m_inHeat = 0;
    int m_shortHeats = 0;
    int m_placed = 0;
    int m_capacity = 0;
    int m_lastSkipped = -1;
    int m_candidate = -1;
    int m_heatCount = 0;
};
