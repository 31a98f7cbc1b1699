#include "HeatScheduler.h"

#include "SchedulingUi.h"
#include "core/BusyGuard.h"
#include "core/Dialogs.h"
#include "core/HkError.h"
#include "operations/RaceSession.h"
#include "racing/HeatPlanner.h"
#include "racing/RaceProgress.h"
#include "store/RaceStore.h"

#include <QHash>
#include <bit>
#include <memory>

namespace {

// The running racers in speed order, each with the lanes it has run in the current set. Both
// tables are read once.
std::vector<HeatPlanner::Racer> readRunningRacers(const RaceStore& store, int lanesUsedMask)
{
    QHash<int, int> setLanes;
    for (const HeatRow& h : store.carResults())
        HeatPlanner::collectLane(setLanes[h.CAR_NUM], h.LANE, lanesUsedMask);

    std::vector<HeatPlanner::Racer> racers;
    for (const RacerRow& row : store.runningInSpeedOrder()) {
        HeatPlanner::Racer r;
        r.RecordID = row.RecordID;
        if (row.CAR_NUM)
            r.setLanes = setLanes.value(*row.CAR_NUM);
        r.HEATS_RUN = row.HEATS_RUN;
        r.NOT_ASSIGNED = row.NOT_ASSIGNED;
        r.LANE = row.LANE;
        r.HEAT = row.HEAT;
        racers.push_back(r);
    }
    return racers;
}

void writeSchedule(RaceStore& store, const std::vector<HeatPlanner::Racer>& racers)
{
    std::vector<ScheduleEntry> changed;
    for (const auto& r : racers)
        if (r.changed)
            changed.push_back({r.RecordID, r.LANE, r.HEAT, r.NOT_ASSIGNED});
    store.storeSchedule(changed);
}

// Keeps the screen usable whatever happens: if the run ends early, scheduling is offered
// again and the race recounted (the busy guard puts back the cursor, the window and
// the progress bar).
class ScheduleOfferedAgain
{
public:
    ScheduleOfferedAgain(SchedulingUi& ui, RaceProgress& progress) : m_ui(ui), m_progress(progress) {}
    ~ScheduleOfferedAgain()
    {
        if (m_done)
            return;
        try {
            m_ui.scheduleOffered(m_progress.PeriodScheduled);
            m_ui.recount();
        } catch (...) {
            // The error that ended the run is already on its way to the operator.
        }
    }
    void done() { m_done = true; }

private:
    SchedulingUi& m_ui;
    RaceProgress& m_progress;
    bool m_done = false;
};

} // namespace

HeatScheduler::HeatScheduler(RaceSession& session, SchedulingUi& ui, std::function<void()> repair)
    : m_session(session), m_progress(session.progress()), m_ui(ui), m_repair(std::move(repair))
{
}

HeatScheduler::Outcome HeatScheduler::CreateHeatOrder(bool timerConnected)
{
    Outcome out;
    RaceStore& store = m_session.store();
    Dialogs& dialogs = m_session.dialogs();

    m_session.refreshEntryCounts();
    int runningCount = 0;
    {
        const RacerCounts counts = store.racerCounts();
        if (counts.all == 0) {
            dialogs.notice("There are no racers!");
            out.stop = Stop::NoRacers;
            return out;
        }
        runningCount = counts.running;
    }
    if (runningCount == 0) {
        dialogs.notice("No Racers have been set as Running!\nUse Entries Screen to set cars Running.");
        emit m_session.showPageRequested(Page::Entries);
        out.stop = Stop::NoneRunning;
        return out;
    }
    if (!timerConnected) {
        dialogs.notice("No lanes used information is available.\n You must connect Korvex II first.");
        out.stop = Stop::NoTimer;
        return out;
    }

    BusyGuard busy(m_session.busy(), BusyGuard::Scope::CursorAndWindow);
    ScheduleOfferedAgain offeredAgain(m_ui, m_progress);
    m_ui.schedulingStarted();
    m_session.settleLanes(timerConnected);
    m_ui.scheduleBusy();

    // One unit of work from here on: the recalculation, when it runs, and the schedule are
    // stored together or not at all.
    RaceStore::Transaction tx(store);
    const int mask = m_session.settings().LanesUsedMask & 63;
    m_progress.LanesUsedCount = std::popcount(static_cast<unsigned>(mask));

    auto racers = readRunningRacers(store, mask);
    auto planner = std::make_unique<HeatPlanner>(racers, mask);
    HeatPlanner::Due due = planner->findDue();
    if (due.count != runningCount) {
        // Not every running car is due (late entries, uneven heat counts, stale figures):
        // rebuild everything derived once and schedule the cars found due then.
        if (m_repair)
            m_repair();
        out.repaired = true;
        racers = readRunningRacers(store, mask);
        planner = std::make_unique<HeatPlanner>(racers, mask);
        due = planner->findDue();
    }
    out.period = due.period;
    out.dueCount = due.count;

    busy.progressStart(due.period == 1 ? due.count : 2 * due.count);
    planner->schedule(due, [&busy](int steps) { busy.progressAdvance(steps); });
    out.placed = planner->placedCount();
    out.heats = planner->heatCount();

    if (due.period > 1) {
        int visited = planner->reverseHeats(out.heats);
        // Racers who are not running keep an old heat number; it is renumbered alike
        // and never read, since every reader wants a scheduled racer.
        visited += store.renumberStaleHeats(out.heats);
        busy.progressAdvance(visited);
    }
    writeSchedule(store, racers);
    tx.commit();
    m_ui.scheduleStored();
    m_progress.PeriodScheduled = true;

    busy.progressHide();
    if (due.period > 1 && m_progress.LanesUsedCount > 0 && due.period % m_progress.LanesUsedCount == 1) {
        dialogs.notice("WARNING: You are beginning another SET.");
        out.newSetWarning = true;
    }
    m_ui.recount();
    busy.restore();
    m_ui.previewSchedule();
    m_ui.scheduleOffered(true);
    m_ui.showOnDeck(1);
    offeredAgain.done();
    m_ui.showRacePage();
    return out;
}
