#pragma once

#include "app/Heatkeeper.h"
#include "app/TForm1.h"
#include "operations/RaceSession.h"
#include "screens/RaceScreen.h"
#include "screens/ReportPreview.h"
#include "support/NoTimerDialogs.h"
#include "support/ScheduleText.h"
#include "timer/TimerLink.h"

#ifdef KORVEX_SIM_EXE
#include "support/SimProcess.h"
#endif

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

// Scripted dialogs that also note how the window looked while each notice was up, and let
// the timer search at start-up go on without a timer (its question recorded as shown).
class RaceDialogs : public NoTimerDialogs
{
public:
    QWidget* window = nullptr;
    QWidget* image = nullptr;
    QLabel* line = nullptr;
    QStringList looks; // "<window colour> image shown|hidden, record line" for every notice

    void notice(const QString& text) override
    {
        ScriptedDialogs::notice(text);
        if (window)
            looks << window->palette().color(QPalette::Window).name() +
                         (image->isVisible() ? " shown" : " hidden") + ", " + line->text();
    }
    using NoTimerDialogs::confirm;
    Button confirm(const QString& text, const QList<Button>& buttons) override
    {
        if (isTimerQuestion(text))
            shown.append({"confirm", text});
        return NoTimerDialogs::confirm(text, buttons);
    }
};

// The program on a data folder of its own; with a timer, korvex-sim answers on port 1.
struct Rig
{
    QTemporaryDir dir;
    RaceDialogs dialogs;
#ifdef KORVEX_SIM_EXE
    std::unique_ptr<SimProcess> sim;
#endif
    std::unique_ptr<Heatkeeper> hk;
    TForm1* form = nullptr;
    RaceScreen* race = nullptr;

    int schedulePreviews = 0; // heat schedules put in front of the operator

    explicit Rig(bool withTimer, const QStringList& simArguments = {})
    {
        // Scheduling previews the schedule in a modal window: counted here instead.
        ReportPreview::setViewer(
            [this](const ScreenContext&, const ReportDocument&, ReportFormat) { ++schedulePreviews; });
        qputenv("HEATKEEPER_DATA_DIR", dir.path().toLocal8Bit());
        qputenv("HEATKEEPER_PORTS", dir.filePath("com1").toLocal8Bit());
#ifdef KORVEX_SIM_EXE
        if (withTimer) {
            sim = std::make_unique<SimProcess>(dir.filePath("com1"), dir.filePath("sim.log"), simArguments);
            if (!sim->start())
                qWarning("%s", qPrintable(sim->error()));
        }
#else
        Q_UNUSED(withTimer);
        Q_UNUSED(simArguments);
#endif
        hk = std::make_unique<Heatkeeper>(dialogs, dir.path());
        if (!hk->start())
            return;
        form = hk->form();
        race = form->Race;
        if (withTimer && !form->timer().TimerConnected())
            form->timer().CheckForSerial();
        form->Z->setCurrentWidget(race);
        dialogs.clear();
        dialogs.window = form;
        dialogs.image = race->Image3;
        dialogs.line = race->lRecord2;
    }
    ~Rig()
    {
        hk.reset();
        ReportPreview::setViewer({});
        qunsetenv("HEATKEEPER_PORTS");
        qunsetenv("HEATKEEPER_DATA_DIR");
    }

    RaceStore& store()
    {
        return hk->session().store();
    }

    void addRacers(int count, bool running, int firstCar = 1)
    {
        for (int car = firstCar; car < firstCar + count; ++car) {
            RacerRow r;
            r.CAR_NUM = car;
            r.FIRST = "Racer";
            r.LAST = QString::number(car);
            r.RUNNING = running;
            store().insertRacer(r);
        }
    }

    QString schedule()
    {
        return scheduleText(store());
    }

    // Every scheduled car's result accepted at a time of car + lane / 10, figures brought up to date.
    void acceptAll()
    {
        RaceStore::Transaction tx(store());
        for (RacerRow r : store().heatSchedule()) {
            const double t = 3.0 + *r.CAR_NUM / 100.0 + *r.LANE / 1000.0;
            store().insertHeat(*r.CAR_NUM, *r.LANE, t);
            r.R_AVG = (r.R_AVG * r.HEATS_RUN + t) / (r.HEATS_RUN + 1);
            r.HEATS_RUN += 1;
            r.NOT_ASSIGNED = true;
            store().updateRacer(r);
        }
        tx.commit();
    }

    QStringList counters() const
    {
        return {race->RVTotal->text(), race->RVScheduled->text(), race->RVRaced->text(),
                race->RVSet->text(),   race->RVPeriod->text(),    race->RVHeat->text()};
    }

    // Nothing of a scheduling run may be left on the screen once it has ended.
    void verifyScreenBack(const QString& createRunsCaption)
    {
        QVERIFY(form->isEnabled());
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(!form->ProgressBar->isVisible());
        QCOMPARE(race->btCreateRuns->text(), createRunsCaption);
    }
};

inline bool haveSim()
{
#ifdef KORVEX_SIM_EXE
    return true;
#else
    return false;
#endif
}

// Cars 1..n running and scheduled on a four-lane simulator that answers each heat start after
// `delayMs` with the fixed results given ("lane:seconds" finishers, one heat a line), then
// random ones.
struct ScheduledRig : Rig
{
    explicit ScheduledRig(int cars, const QStringList& results = {}, int delayMs = 100)
        : Rig(true, simArguments(results, delayMs))
    {
        if (!race)
            return;
        addRacers(cars, true);
        hk->session().refreshEntryCounts();
        race->btCreateRuns->click();
        dialogs.clear();
    }

    static QStringList simArguments(const QStringList& results, int delayMs)
    {
        static QTemporaryDir files;
        static int n = 0;
        const QString path = files.filePath(QString("results%1.txt").arg(++n));
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(results.join('\n').toLatin1() + "\n");
        return {"--lanes", "15", "--delay", QString::number(delayMs), "--results", path};
    }
};
