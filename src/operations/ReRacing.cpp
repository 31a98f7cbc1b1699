#include "ReRacing.h"

#include "RaceRecalculation.h"
#include "RaceSession.h"
#include "core/BusyGuard.h"
#include "store/RaceStore.h"

#include <QScopeGuard>
#include <QSqlQuery>

ReRacing::ReRacing(RaceRecalculation& recalc) : m_recalc(recalc), m_session(recalc.session()) {}

bool ReRacing::begin()
{
    if (m_session.store().scalar("SELECT count(*) FROM Heats").toInt() == 0)
        return false;
    m_nextReRaceHeat = NextHeatAfterSchedule();
    return true;
}

int ReRacing::NextHeatAfterSchedule() const
{
    const QVariant last = m_session.store().scalar(
        "SELECT MAX(HEAT) FROM Racers WHERE HEAT > 0 AND RUNNING = 1 AND NOT_ASSIGNED = 0");
    return last.isNull() ? 1 : last.toInt() + 1;
}

bool ReRacing::heatsInLane(int lane) const
{
    return m_session.store().scalar("SELECT count(*) FROM Heats WHERE LANE = ?", {lane}).toInt() > 0;
}

ReRacing::Check ReRacing::check(std::optional<int> car, std::optional<int> lane) const
{
    Check out;
    const RaceStore& store = m_session.store();

    if (car) {
        const bool carRan = store.scalar("SELECT count(*) FROM Heats WHERE CAR_NUM = ?", {*car}).toInt() > 0;
        std::optional<RacerRow> racer = carRan ? store.racerByCar(*car) : std::nullopt;
        if (!carRan) {
            out.car = Entry::NoHeats;
        } else if (!racer || !racer->RUNNING) {
            out.car = Entry::NotRunning;
        } else {
            out.car = Entry::Accepted;
            out.racer = std::move(racer);
            QSqlQuery q =
                store.exec("SELECT LANE, TIME FROM Heats WHERE CAR_NUM = ? ORDER BY RecordID", {*car});
            while (q.next())
                out.results.append({q.value(0).toInt(), q.value(1).toDouble()});
        }
    }

    if (lane)
        out.lane = heatsInLane(*lane) ? Entry::Accepted : Entry::NoHeats;

    if (out.car == Entry::Accepted && out.lane == Entry::Accepted) {
        const bool ranLane =
            store.scalar("SELECT count(*) FROM Heats WHERE CAR_NUM = ? AND LANE = ?", {*car, *lane}).toInt() >
            0;
        if (!ranLane)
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
    int heat = m_nextReRaceHeat > 0 ? m_nextReRaceHeat : NextHeatAfterSchedule();
    bool wasScheduled = false;
    {
        RaceStore::Transaction tx(store);
        // The earliest, when the car has run the lane in several sets.
        store.exec(
            "DELETE FROM Heats WHERE RecordID = (SELECT RecordID FROM Heats WHERE CAR_NUM = ? AND LANE = ? "
            "ORDER BY RecordID LIMIT 1)",
            {carNum, laneNum});
        while (store
                   .scalar("SELECT count(*) FROM Racers WHERE HEAT = ? AND LANE = ? AND NOT_ASSIGNED = 0",
                           {heat, laneNum})
                   .toInt() > 0)
            ++heat;
        RacerRow racer = *store.racerByCar(carNum);
        wasScheduled = racer.NOT_ASSIGNED.has_value() && !*racer.NOT_ASSIGNED;
        // A place in a heat of the period is given up for the added one.
        racer.HEAT = heat;
        racer.LANE = laneNum;
        racer.NOT_ASSIGNED = false;
        store.updateRacer(racer);
        // The voided time leaves the average and heats run now, not at the next repair.
        outcome = m_recalc.rebuild();
        tx.commit();
    }
    if (!wasScheduled)
        ++m_session.progress().ScheduledCount;
    m_recalc.publish(RaceRecalculation::Sender::Other, outcome, &busy);
    return heat;
}

namespace {

// The running cars left behind the others once the heats waiting for them are run; scheduling
// gives them make-up heats before anyone runs ahead again.
int carsBehind(const RaceStore& store)
{
    return store
        .scalar("SELECT count(*) FROM Racers r, (SELECT max(HEATS_RUN + (NOT_ASSIGNED = 0)) AS most FROM "
                "Racers WHERE RUNNING = 1 AND NOT_ASSIGNED IS NOT NULL) m WHERE r.RUNNING = 1 AND "
                "r.NOT_ASSIGNED IS NOT NULL AND r.HEATS_RUN + (r.NOT_ASSIGNED = 0) < m.most")
        .toInt();
}

} // namespace

ReRacing::LaneRefusal ReRacing::laneRemovalRefusal(int lane) const
{
    if (lane < 1 || lane > 6)
        return LaneRefusal::NotALane;
    if (!heatsInLane(lane))
        return LaneRefusal::NoHeats;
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
        auto putBack = qScopeGuard([&] { m_session.settings().LanesUsedMask = maskBefore; });
        RaceStore::Transaction tx(store);
        out.deleted = store.exec("DELETE FROM Heats WHERE LANE = ?", {laneNum}).numRowsAffected();
        m_session.takeLaneOutOfUse(laneNum);
        outcome = m_recalc.rebuild();
        tx.commit();
        putBack.dismiss();
    }
    m_session.announceLanesUsed();
    m_recalc.publish(RaceRecalculation::Sender::None, outcome, &busy);
    out.behind = carsBehind(store);
    return out;
}
