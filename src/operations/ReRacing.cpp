#include "ReRacing.h"

#include "RaceRecalculation.h"
#include "RaceSession.h"
#include "core/BusyGuard.h"
#include "core/Dialogs.h"
#include "store/RaceStore.h"

#include <QLocale>
#include <QScopeGuard>
#include <QStringList>

namespace {

std::optional<int> number(const QString& text)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

} // namespace

ReRacing::ReRacing(RaceRecalculation& recalc) : m_recalc(recalc), m_session(recalc.session()) {}

QString ReRacing::noHeatsText()
{
    return "No heats have been run, there is nothing to re-run.";
}

QString ReRacing::removeLaneQuestion(const QString& lane)
{
    return "THIS WILL PERMANENTLY ERASE\n     ALL RESULTS FOR LANE " + lane + ".\n     AND DISABLE LANE " +
           lane + " FOR\n     THE REST OF THIS RACE.\n\n     Yes to continue, No to exit";
}

bool ReRacing::ReRaceShow()
{
    if (m_session.store().heatCount() == 0) {
        m_session.dialogs().notice(noHeatsText());
        return false;
    }
    m_nextReRaceHeat = NextHeatAfterSchedule();
    return true;
}

int ReRacing::NextHeatAfterSchedule() const
{
    const std::optional<int> last = m_session.store().highestScheduledHeat();
    return !last ? 1 : *last + 1;
}

bool ReRacing::heatsInLane(int lane) const
{
    return m_session.store().resultCount(std::nullopt, lane) > 0;
}

ReRacing::Check ReRacing::SetRRCaption(const QString& carText, const QString& laneText)
{
    Check out;
    const RaceStore& store = m_session.store();
    Dialogs& dialogs = m_session.dialogs();
    const QString car = carText.trimmed();
    const QString lane = laneText.trimmed();
    const std::optional<int> carNum = number(car);
    const std::optional<int> laneNum = number(lane);

    bool carOk = false;
    if (!car.isEmpty()) {
        const bool carRan = carNum && store.resultCount(*carNum, std::nullopt) > 0;
        const std::optional<RacerRow> racer = carRan ? store.racerByCar(*carNum) : std::nullopt;
        if (!carRan) {
            dialogs.notice("Car " + car + " has not run any heats.");
            out.emptyCar = true;
        } else if (!racer || !racer->RUNNING) {
            // Its added heat would never run, and its result would be gone.
            dialogs.notice("Car " + car + " is not running. Only a running car can be re-raced.");
            out.emptyCar = true;
        } else {
            carOk = true;
            out.name = racer->FIRST + " " + racer->LAST;
            const QStringList& categories = m_session.categoryNames();
            QStringList groups;
            for (int k = 1; k <= 3; ++k)
                if (!racer->group(k).isEmpty())
                    groups << categories.value(k - 1) + " - " + racer->group(k);
            out.groups = groups.join('\n');
            // In the order recorded: a lane listed again belongs to a later set.
            QString lanes = "Lane/Time\n";
            for (const HeatRow& h : store.resultsOfCar(*carNum))
                lanes += QString::number(h.LANE) + " / " + QLocale::system().toString(h.TIME, 'f', 4) + "\n";
            out.lanes = lanes;
            out.newRunCaption = QString(kNewRunCaption) + " #" + car;
        }
    }

    bool laneOk = false;
    if (!lane.isEmpty()) {
        if (!laneNum || !heatsInLane(*laneNum)) {
            dialogs.notice("Lane " + lane + " has not had any heats.");
            out.emptyLane = true;
        } else {
            laneOk = true;
        }
    }

    // A refused car box is empty by now: only two boxes still filled are compared.
    if (!car.isEmpty() && !out.emptyCar && !lane.isEmpty() && !out.emptyLane) {
        const bool ranLane = store.resultCount(*carNum, *laneNum) > 0;
        if (!ranLane) {
            dialogs.notice("Car " + car + " has not run in " + "Lane " + lane + ".");
            out.emptyLane = true;
            laneOk = false;
        }
    }
    out.valid = carOk && laneOk;
    return out;
}

std::optional<int> ReRacing::reRace(const QString& carText, const QString& laneText)
{
    Dialogs& dialogs = m_session.dialogs();
    if (!SetRRCaption(carText, laneText).valid) {
        dialogs.notice("Must have a valid Car and Lane to proceed.");
        return std::nullopt;
    }
    if (dialogs.confirm("Confirm erase previous results.", {Dialogs::Button::Yes, Dialogs::Button::No},
                        Dialogs::Button::No) != Dialogs::Button::Yes)
        return std::nullopt;

    const QString car = carText.trimmed();
    const QString lane = laneText.trimmed();
    const int carNum = car.toInt();
    const int laneNum = lane.toInt();
    RaceStore& store = m_session.store();
    BusyGuard busy(m_session.busy());
    RaceRecalculation::Outcome outcome;
    int heat = m_nextReRaceHeat > 0 ? m_nextReRaceHeat : NextHeatAfterSchedule();
    {
        RaceStore::Transaction tx(store);
        // The earliest, when the car has run the lane in several sets.
        store.deleteFirstResult(carNum, laneNum);
        while (store.scheduledInHeatLane(heat, laneNum) > 0)
            ++heat;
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
    m_session.progress().recountScheduled(store);
    m_recalc.publish(RaceRecalculation::Sender::Other, outcome, &busy);
    dialogs.notice("Added Heat " + QString::number(heat) + " for Car " + car + " in Lane " + lane + ".");
    return heat;
}

ReRacing::LaneRemoval ReRacing::removeLane(const QString& laneText)
{
    LaneRemoval out;
    const QString lane = laneText.trimmed();
    if (lane.isEmpty())
        return out;
    Dialogs& dialogs = m_session.dialogs();
    out.emptyBox = true;
    const std::optional<int> laneNum = number(lane);
    if (lane.size() != 1 || !laneNum || *laneNum < 1 || *laneNum > 6) {
        dialogs.notice("Lane " + lane + " is not a lane: enter one digit from 1 to 6.");
        return out;
    }
    if (!heatsInLane(*laneNum)) {
        dialogs.notice("Lane " + lane + " has no heats.");
        return out;
    }
    const int bit = 1 << (*laneNum - 1);
    if ((m_session.lanesUsedMask() & 63) == bit) {
        // No lane would be left to race on.
        dialogs.notice("Lane " + lane + " is the only lane in use: it cannot be disabled.");
        return out;
    }
    if (dialogs.confirm(removeLaneQuestion(lane), {Dialogs::Button::Yes, Dialogs::Button::No},
                        Dialogs::Button::No) != Dialogs::Button::Yes) {
        out.emptyBox = false;
        return out;
    }

    RaceStore& store = m_session.store();
    BusyGuard busy(m_session.busy());
    RaceRecalculation::Outcome outcome;
    {
        // The lanes in use are put back as well when the change is not stored.
        const int maskBefore = m_session.settings().LanesUsedMask;
        auto putBack = qScopeGuard([&] { m_session.settings().LanesUsedMask = maskBefore; });
        RaceStore::Transaction tx(store);
        out.deleted = store.deleteResultsInLane(*laneNum);
        m_session.takeLaneOutOfUse(*laneNum);
        outcome = m_recalc.rebuild();
        tx.commit();
        putBack.dismiss();
    }
    out.removed = true;
    m_session.announceLanesUsed();
    m_recalc.publish(RaceRecalculation::Sender::None, outcome, &busy);
    dialogs.notice(QString::number(out.deleted) + " Times in Lane " + lane + " were deleted.");
    return out;
}
