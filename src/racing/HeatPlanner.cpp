#include "HeatPlanner.h"

#include "core/HkError.h"
#include "store/RaceRows.h"

#include <algorithm>
#include <bit>

namespace {

constexpr int kAllLanes = 63;

} // namespace

HeatPlanner::HeatPlanner(std::vector<Racer>& racers, int lanesUsedMask)
    : m_racers(racers), m_mask(lanesUsedMask & kAllLanes), m_notInUse(~lanesUsedMask & kAllLanes),
      m_lanes(std::popcount(static_cast<unsigned>(m_mask)))
{
    if (m_lanes == 0)
        throw HkError("No lanes are in use, so no heats can be formed.\n"
                      "Choose the lanes in use on the Setup screen.");
    const int n = static_cast<int>(m_racers.size());
    m_next.assign(n, -1);
    m_prev.assign(n, -1);
    m_placedHere.assign(n, false);
    int last = -1;
    for (int i = 0; i < n; ++i) {
        if (m_racers[i].NOT_ASSIGNED == false)
            m_waitingHeats = std::max(m_waitingHeats, m_racers[i].HEAT.value_or(0));
        if (!isFree(i))
            continue;
        if (last < 0)
            m_head = i;
        else
            m_next[last] = i;
        m_prev[i] = last;
        last = i;
    }
}

void HeatPlanner::collectLane(int& setLanes, int lane, int lanesUsedMask)
{
    if (lane < 1 || lane > 6)
        return; // never written by a heat; it cannot take part in the rotation
    setLanes |= laneBit(lane);
    if (setLanes == (lanesUsedMask & kAllLanes))
        setLanes = 0;
}

int HeatPlanner::capacityAtStart(int cars, int lanes)
{
    if (lanes < cars && cars < 2 * lanes) {
        // Half the cars, a half rounded to even: 5 -> 2, 7 -> 4, 9 -> 4, 11 -> 6.
        const int half = cars / 2;
        return (cars % 2 == 0 || half % 2 == 0) ? half : half + 1;
    }
    return lanes;
}

int HeatPlanner::capacityAfterClose(int remaining, int lanes)
{
    if (lanes < remaining && remaining < 2 * lanes)
        return (remaining + 1) / 2; // a half rounded up: 5 -> 3, 7 -> 4, 9 -> 5
    return lanes;
}

HeatPlanner::Due HeatPlanner::findDue() const
{
    Due due;
    if (m_head < 0)
        return due;
    // The fewest heats among the free racers decide the period, wherever those racers stand in
    // speed order: cars that lost a heat to a cleared lane or a voided result are spread
    // through it, and they catch up before anyone runs ahead again.
    int fewest = m_racers[m_head].HEATS_RUN;
    for (int i = m_next[m_head]; i >= 0; i = m_next[i])
        fewest = std::min(fewest, m_racers[i].HEATS_RUN);
    due.period = fewest + 1;
    for (int i = m_head; i >= 0; i = m_next[i])
        if (m_racers[i].HEATS_RUN == fewest)
            ++due.count;
    return due;
}

int HeatPlanner::firstFree() const
{
    return m_head;
}

int HeatPlanner::nextFreeAfter(int i) const
{
    return m_next[i];
}

void HeatPlanner::place(int i, int lane, int heat)
{
    Racer& r = m_racers[i];
    r.LANE = lane;
    r.HEAT = heat;
    r.NOT_ASSIGNED = false;
    r.changed = true;
    m_placedHere[i] = true;
    unlink(i);
}

void HeatPlanner::unlink(int i)
{
    if (m_prev[i] >= 0)
        m_next[m_prev[i]] = m_next[i];
    else
        m_head = m_next[i];
    if (m_next[i] >= 0)
        m_prev[m_next[i]] = m_prev[i];
    m_next[i] = m_prev[i] = -1;
}

void HeatPlanner::closeHeat()
{
    if (m_inHeat < 3)
        ++m_shortHeats;
    if (m_inHeat == 1) {
        // A lone car takes a partner from an earlier heat: the slowest scheduled car of that
        // heat running in another lane. Only when no earlier heat was short does the target
        // heat have cars to spare.
        const int target = m_heat - m_shortHeats;
        for (int i = static_cast<int>(m_racers.size()) - 1; i >= 0; --i) {
            Racer& r = m_racers[i];
            if (m_placedHere[i] && r.HEAT == target && r.LANE.value_or(0) != m_cursor) {
                r.HEAT = m_heat;
                r.changed = true;
                break;
            }
        }
    }
    m_inHeat = 0;
    m_taken = m_notInUse;
    ++m_heat;
    m_capacity = capacityAfterClose(m_due - m_placed, m_lanes);
    m_candidate = firstFree();
}

void HeatPlanner::schedule(const Due& due, const std::function<void(int)>& advance)
{
    m_due = due.count;
    m_heat = 1;
    m_taken = m_notInUse;
    m_cursor = 0;
    m_inHeat = 0;
    m_shortHeats = 0;
    m_placed = 0;
    m_capacity = capacityAtStart(m_due, m_lanes);
    m_lastSkipped = -1;
    // Racers ahead of the period take no part in this run: neither candidates nor a stop.
    for (int i = m_head; i >= 0;) {
        const int next = m_next[i];
        if (m_racers[i].HEATS_RUN != due.period - 1)
            unlink(i);
        i = next;
    }
    m_candidate = firstFree();

    while (m_candidate >= 0 && m_racers[m_candidate].HEATS_RUN < due.period && m_placed < m_due) {
        int lanes = m_racers[m_candidate].setLanes;
        // Lanes that no heat can offer it would keep a car out forever: it starts a new set.
        if ((lanes | m_notInUse) == kAllLanes)
            lanes = 0;

        if ((lanes | m_taken) == kAllLanes) {
            // No lane left for it in this heat: pass it over for now.
            if (m_candidate == m_lastSkipped) {
                closeHeat();
                continue;
            }
            m_lastSkipped = m_candidate;
            m_candidate = nextFreeAfter(m_candidate);
            if (m_candidate < 0)
                closeHeat();
            continue;
        }

        // Start looking just after its first lane of the set, or after the previous car's lane.
        if (lanes != 0)
            m_cursor = std::countr_zero(static_cast<unsigned>(lanes));
        do
            m_cursor = m_cursor % 6 + 1;
        while ((lanes | m_taken) & laneBit(m_cursor));

        place(m_candidate, m_cursor, m_heat);
        ++m_placed;
        ++m_inHeat;
        if (advance)
            advance(1);
        m_taken |= laneBit(m_cursor);
        --m_capacity;
        m_lastSkipped = -1;
        m_candidate = firstFree();
        if (m_taken == kAllLanes || m_capacity == 0 || m_candidate < 0)
            closeHeat();
    }
    if (m_inHeat == 1)
        closeHeat();
    m_heatCount = m_heat - 1 + (m_inHeat > 0 ? 1 : 0);
    // Heats still waiting to run (a re-raced car's added heat) keep their numbers and run first.
    if (m_waitingHeats > 0)
        for (size_t i = 0; i < m_racers.size(); ++i)
            if (m_placedHere[i])
                *m_racers[i].HEAT += m_waitingHeats;
}

int HeatPlanner::reverseHeats(int heats)
{
    int visited = 0;
    for (size_t i = 0; i < m_racers.size(); ++i) {
        Racer& r = m_racers[i];
        if (!r.HEAT)
            continue;
        if (m_placedHere[i])
            r.HEAT = 2 * m_waitingHeats + heats + 1 - *r.HEAT;
        else if (r.NOT_ASSIGNED == false)
            continue; // waiting in a heat of its own, which runs before the new ones
        else
            r.HEAT = heats + 1 - *r.HEAT;
        r.changed = true;
        ++visited;
    }
    return visited;
}
