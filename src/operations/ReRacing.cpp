/*
 * Checks a car and lane for re-racing, re-races one result, and erases a whole lane. check reads
 * the store and changes nothing. reRace runs check again, then voids the result, places the car in
 * a heat and rebuilds, all in one transaction. After the commit it recounts and publishes.
 * removeLane first asks laneRemovalRefusal, then erases the lane's results and takes the lane out
 * of use inside one transaction. begin sets the first heat reRace tries; without it, reRace works
 * that heat out itself.
 */
#include "ReRacing.h"

#include "RaceRecalculation.h"
#include "RaceSession.h"
#include "core/BusyGuard.h"
#include "store/RaceStore.h"

#include <QScopeGuard>

ReRacing::ReRacing(RaceRecalculation& recalc) : m_recalc(recalc), m_session(recalc.session()) {}

bool ReRacing::begin()
{
    if (m_session.store().heatCount() == 0)
        return false;
    // Worked out once per visit. Each reRace starts from here and steps past heats whose lane is
    // already taken.
    m_nextReRaceHeat = NextHeatAfterSchedule();
    return true;
}

int ReRacing::NextHeatAfterSchedule() const
{
    const std::optional<int> last = m_session.store().highestScheduledHeat();
    // With heats up to 12 scheduled this is 13; with nothing scheduled it is 1.
    return !last ? 1 : *last + 1;
}

bool ReRacing::heatsInLane(int lane) const
{
    return m_session.store().resultCount(std::nullopt, lane) > 0;
}

ReRacing::Check ReRacing::check(std::optional<int> car, std::optional<int> lane) const
{
    Check out;
    const RaceStore& store = m_session.store();

    if (car) {
        const bool carRan = store.resultCount(*car, std::nullopt) > 0;
        // The racer row is looked up only for a car that has results.
        std::optional<RacerRow> racer = carRan ? store.racerByCar(*car) : std::nullopt;
        if (!carRan) {
            out.car = Entry::NoHeats;
        } else if (!racer || !racer->RUNNING) {
            out.car = Entry::NotRunning;
        } else {
            out.car = Entry::Accepted;
            out.racer = std::move(racer);
            for (const HeatRow& h : store.resultsOfCar(*car))
                out.results.append({h.LANE, h.TIME});
        }
    }

    if (lane)
        out.lane = heatsInLane(*lane) ? Entry::Accepted : Entry::NoHeats;

    // Only when both are accepted: a car with results in lanes 1 and 3 only, entered with lane 2,
    // becomes NotInLane.
    if (out.car == Entry::Accepted && out.lane == Entry::Accepted) {
        if (store.resultCount(*car, *lane) == 0)
            out.lane = Entry::NotInLane;
    }
    return out;
}

std::optional<int> ReRacing::reRace(int carNum, int laneNum)
{
    if (!check(carNum, laneNum).valid())
        return std::nullopt;

    RaceStore& store = m_session.store();
    BusyGuard busy(m_session.busy());
    RaceRecalculation::Outcome outcome;
    // Zero means begin has not run in this visit.
    int heat = m_nextReRaceHeat > 0 ? m_nextReRaceHeat : NextHeatAfterSchedule();
    {
        RaceStore::Transaction tx(store);
        // The earliest, when the car has run the lane in several sets.
        store.deleteFirstResult(carNum, laneNum);
        // If heat 13 already holds a car in this lane, for example an earlier re-race, the car
        // goes to heat 14, and so on.
        while (store.scheduledInHeatLane(heat, laneNum) > 0)
            ++heat;
        // check has just accepted this car, which requires its racer row.
        RacerRow racer = *store.racerByCar(carNum);
        // A place in a heat of the period is given up for the added one.
        racer.HEAT = heat;
        racer.LANE = laneNum;
        racer.NOT_ASSIGNED = false;
        store.updateRacer(racer);
        // The voided time leaves the average and heats run now, not at the next repair.
        outcome = m_recalc.rebuild();
        tx.commit();
    }
    // Done after the commit, so the count reads the stored schedule.
    m_session.progress().recountScheduled(store);
    m_recalc.publish(RaceRecalculation::Sender::Other, outcome, &busy);
    return heat;
}

ReRacing::LaneRefusal ReRacing::laneRemovalRefusal(int lane) const
{
    if (lane < 1 || lane > 6)
        return LaneRefusal::NotALane;
    if (!heatsInLane(lane))
        return LaneRefusal::NoHeats;
    // Refused when this lane is the only bit left: lanes used 4 (lane 3 alone) with lane 3 gives
    // OnlyLane.
    if ((m_session.lanesUsedMask() & 63) == 1 << (lane - 1))
        return LaneRefusal::OnlyLane;
    return LaneRefusal::None;
}

ReRacing::LaneRemoval ReRacing::removeLane(int laneNum)
{
    LaneRemoval out;
    out.refusal = laneRemovalRefusal(laneNum);
    if (out.refusal != LaneRefusal::None)
        return out;

    RaceStore& store = m_session.store();
    BusyGuard busy(m_session.busy());
    RaceRecalculation::Outcome outcome;
    {
        // The lanes in use are put back as well when the change is not stored.
        const int maskBefore = m_session.settings().LanesUsedMask;
        // If the delete, takeLaneOutOfUse, rebuild or commit throws, the guard restores the mask.
        // It is dismissed only after the commit.
        auto putBack = qScopeGuard([&] { m_session.settings().LanesUsedMask = maskBefore; });
        RaceStore::Transaction tx(store);
        out.deleted = store.deleteResultsInLane(laneNum);
        m_session.takeLaneOutOfUse(laneNum);
        outcome = m_recalc.rebuild();
        tx.commit();
        putBack.dismiss();
    }
    m_session.announceLanesUsed();
    m_recalc.publish(RaceRecalculation::Sender::None, outcome, &busy);
    // Counted after the rebuild is published, from the store with the lane's results gone.
    out.behind = store.runningCarsBehind();
    return out;
}
