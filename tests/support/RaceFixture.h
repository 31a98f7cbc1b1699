#pragma once

#include "core/BusyIndicator.h"
#include "operations/RaceSession.h"
#include "operations/SchedulingUi.h"
#include "racing/RaceProgress.h"
#include "store/DataFolder.h"
#include "support/RaceStoreSql.h"
#include "support/ScheduleText.h"
#include "support/ScriptedDialogs.h"

#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

// An open race in a data folder of its own, with helpers to seed racers and results and to
// read a schedule back as text: heats separated by " | ", each car as car@lane in lane order.
class RaceFixture
{
    QTemporaryDir m_dir; // first in, last out: the race is closed before its folder goes

public:
    RaceFixture()
    {
        DataFolder folder(m_dir.path());
        folder.ensureInstalled();
        session = std::make_unique<RaceSession>(folder, dialogs);
        session->OpenDataFiles("Pinewood");
        session->settings().LanesUsedMask = 63;
    }

    RaceStore& store() { return session->store(); }
    void setLanes(int mask) { session->settings().LanesUsedMask = mask; }

    qint64 addRacer(int car, bool running = true, double avg = 0, int heatsRun = 0,
                    std::optional<bool> notAssigned = true)
    {
        RacerRow r;
        r.CAR_NUM = car;
        r.FIRST = "Racer";
        r.LAST = QString::number(car);
        r.RUNNING = running;
        r.R_AVG = avg;
        r.HEATS_RUN = heatsRun;
        r.NOT_ASSIGNED = notAssigned;
        return store().insertRacer(r);
    }

    void addRacers(int count)
    {
        for (int car = 1; car <= count; ++car)
            addRacer(car);
    }

    // Racers in order of entry, each "car/average/lanes run" with optional flags after the
    // lanes: "x" not running, "n" NOT_ASSIGNED empty, "s" scheduled. Every lane run is
    // logged as a result at the racer's average, so heats run and average agree with the log.
    void seed(const QString& racers)
    {
        for (const QString& item : racers.split(' ', Qt::SkipEmptyParts)) {
            const QStringList f = item.split('/');
            const int car = f[0].toInt();
            const double avg = f[1].toDouble();
            QString lanes = f.value(2);
            QString flags;
            while (!lanes.isEmpty() && !lanes.back().isDigit()) {
                flags += lanes.back();
                lanes.chop(1);
            }
            std::optional<bool> na = true;
            if (flags.contains('n'))
                na = std::nullopt;
            if (flags.contains('s'))
                na = false;
            addRacer(car, !flags.contains('x'), avg, lanes.size(), na);
            for (const QChar c : lanes)
                store().insertHeat(car, c.digitValue(), avg);
        }
    }

    QString schedule() const { return scheduleText(session->store()); }

    // Accepts every scheduled heat as the race screen would: one result per car, heats run
    // and average brought up to date, the car free again.
    void acceptAll(const std::function<double(int car, int lane)>& time)
    {
        RaceStore::Transaction tx(store());
        for (const RacerRow& r : store().heatSchedule()) {
            const double t = time(*r.CAR_NUM, *r.LANE);
            store().insertHeat(*r.CAR_NUM, *r.LANE, t);
            RacerRow u = r;
            u.R_AVG = (r.R_AVG * r.HEATS_RUN + t) / (r.HEATS_RUN + 1);
            u.HEATS_RUN = r.HEATS_RUN + 1;
            u.NOT_ASSIGNED = true;
            store().updateRacer(u);
        }
        tx.commit();
    }

    // Stand-in for the full recalculation: heats run and averages rebuilt from the log.
    void rebuildFigures()
    {
        RaceStoreSql::exec(
            store(), "UPDATE Racers SET "
                     "HEATS_RUN = (SELECT count(*) FROM Heats h WHERE h.CAR_NUM = Racers.CAR_NUM), "
                     "R_AVG = COALESCE((SELECT avg(TIME) FROM Heats h WHERE h.CAR_NUM = Racers.CAR_NUM), 0)");
    }

    // Every racer field that scheduling may touch, to show that nothing changed.
    QString snapshot() const
    {
        QStringList out;
        for (const RacerRow& r : session->store().racers(RacerOrder::Entry))
            out << QString("%1:%2:%3:%4:%5:%6")
                       .arg(r.CAR_NUM.value_or(-1))
                       .arg(r.NOT_ASSIGNED ? int(*r.NOT_ASSIGNED) : -1)
                       .arg(r.HEAT.value_or(-1))
                       .arg(r.LANE.value_or(-1))
                       .arg(r.HEATS_RUN)
                       .arg(r.R_AVG);
        return out.join(' ');
    }

    TimerLaneFacts timer{true, 63, "Korvex II - Heatkeeper - "};
    ScriptedDialogs dialogs;
    std::unique_ptr<RaceSession> session;
    RaceProgress& progress() { return session->progress(); }
};

// Records every step the scheduler asks of the screen and of the busy indicator, in order.
class RecordingUi : public QObject, public SchedulingUi, public BusyIndicator
{
public:
    explicit RecordingUi(RaceFixture& fx) : m_fx(fx)
    {
        fx.session->setBusyIndicator(this);
        // Scheduling takes the lanes the boxes show while they can be chosen.
        m_ticked = fx.session->lanesUsedMask();
        connect(fx.session.get(), &RaceSession::lanesChoiceDue, this, [this] {
            if (const auto choice = RaceSession::chooseLanes(m_ticked, 63))
                m_fx.session->useLanes(choice->mask);
        });
        connect(fx.session.get(), &RaceSession::entryCountsChanged, this,
                [this] { calls << "CountHowMany"; });
        connect(fx.session.get(), &RaceSession::showPageRequested, this,
                [this](Page page) { calls << QString("showPage %1").arg(int(page)); });
    }
    ~RecordingUi() override { m_fx.session->setBusyIndicator(nullptr); }

    // The lane boxes show these lanes ticked.
    void tickLanes(int mask) { m_ticked = mask; }

    void beginBusy(bool cursor, bool window) override { calls << "beginBusy" + scope(cursor, window); }
    void endBusy(bool cursor, bool window) override { calls << "endBusy" + scope(cursor, window); }
    static QString scope(bool cursor, bool window)
    {
        return QString(cursor ? " cursor" : "") + (window ? " window" : "");
    }
    void progressStart(int maximum) override
    {
        calls << QString("progressStart %1").arg(maximum);
        progressed = 0;
    }
    void progressAdvance(int steps) override { progressed += steps; }
    void progressHide() override { calls << "progressHide"; }

    void schedulingStarted() override { calls << "schedulingStarted"; }
    void scheduleBusy() override { calls << "scheduleBusy"; }
    void scheduleOffered(bool periodScheduled) override
    {
        calls << QString("scheduleOffered") + (periodScheduled ? " after a period" : "");
    }
    void recount() override
    {
        calls << "recount";
        state = m_fx.session->CaptionCalculate(m_fx.timer);
    }
    void previewSchedule() override
    {
        calls << "previewSchedule";
        previewed = m_fx.schedule();
    }
    void showOnDeck(int heat) override { calls << QString("showOnDeck %1").arg(heat); }
    void showRacePage() override { calls << "showRacePage"; }

    QStringList calls;
    int progressed = 0;
    RaceState state;
    QString previewed;

private:
    RaceFixture& m_fx;
    int m_ticked = 0;
};
