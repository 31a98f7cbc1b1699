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
#include <QSqlError>
#include <QSqlQuery>
#include <bit>
#include <memory>

namespace {

QVariant nullableInt(const std::optional<int>& v)
{
    return v ? QVariant(*v) : QVariant(QMetaType::fromType<int>());
}

// The running racers in speed order (by average, then order of entry), each with the lanes
// it has run in the current set. Both tables are read once.
std::vector<HeatPlanner::Racer> readRunningRacers(const RaceStore& store, int lanesUsedMask)
{
    QHash<int, int> setLanes;
    {
        QSqlQuery q = store.exec("SELECT CAR_NUM, LANE FROM Heats WHERE CAR_NUM IS NOT NULL "
                                 "ORDER BY CAR_NUM, RecordID");
        while (q.next())
            HeatPlanner::collectLane(setLanes[q.value(0).toInt()], q.value(1).toInt(), lanesUsedMask);
    }

    std::vector<HeatPlanner::Racer> racers;
    QSqlQuery q = store.exec("SELECT RecordID, CAR_NUM, HEATS_RUN, NOT_ASSIGNED, LANE, HEAT FROM Racers "
                             "WHERE RUNNING = 1 ORDER BY R_AVG, RecordID");
    while (q.next()) {
        HeatPlanner::Racer r;
        r.RecordID = q.value(0).toLongLong();
        if (!q.value(1).isNull())
            r.setLanes = setLanes.value(q.value(1).toInt());
        r.HEATS_RUN = q.value(2).toInt();
        if (!q.value(3).isNull())
            r.NOT_ASSIGNED = q.value(3).toInt() != 0;
        if (!q.value(4).isNull())
            r.LANE = q.value(4).toInt();
        if (!q.value(5).isNull())
            r.HEAT = q.value(5).toInt();
        racers.push_back(r);
    }
    return racers;
}

void writeSchedule(RaceStore& store, const std::vector<HeatPlanner::Racer>& racers)
{
    QSqlQuery u(store.db());
    if (!u.prepare("UPDATE Racers SET LANE = ?, HEAT = ?, NOT_ASSIGNED = ? WHERE RecordID = ?"))
        throw HkError(QString("The heat order could not be stored (%1).").arg(u.lastError().text()));
    for (const auto& r : racers) {
        if (!r.changed)
            continue;
        u.bindValue(0, nullableInt(r.LANE));
        u.bindValue(1, nullableInt(r.HEAT));
        u.bindValue(2, r.NOT_ASSIGNED ? QVariant(*r.NOT_ASSIGNED ? 1 : 0)
                                      : QVariant(QMetaType::fromType<int>()));
        u.bindValue(3, r.RecordID);
        if (!u.exec())
            throw HkError(QString("The heat order could not be stored (%1).").arg(u.lastError().text()));
    }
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
        QSqlQuery q = store.exec("SELECT count(*), count(CASE WHEN RUNNING = 1 THEN 1 END) FROM Racers");
        q.next();
        if (q.value(0).toInt() == 0) {
            dialogs.notice("There are no racers!");
            out.stop = Stop::NoRacers;
            return out;
        }
        runningCount = q.value(1).toInt();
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
        QSqlQuery q = store.exec("UPDATE Racers SET HEAT = ? + 1 - HEAT "
                                 "WHERE HEAT IS NOT NULL AND RUNNING IS NOT 1",
                                 {out.heats});
        visited += q.numRowsAffected();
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
