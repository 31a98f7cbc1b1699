/*
 * Qt Test suite for the race screen's statistics band and its Create Heat Order button, with a
 * File menu test and a period-end test alongside. Each test slot builds its own Rig, so no state
 * carries between tests, and the data-driven slots take their rows from the matching _data
 * functions. Tests that build Rig with true first require a connected timer, and they skip unless
 * haveSim() holds; the simulator header is only pulled in when KORVEX_SIM_EXE is defined. After
 * acting, the tests check the schedule string, the band counters, the scripted dialog texts and
 * the widget states.
 */
#include "app/Heatkeeper.h"
#include "app/TForm1.h"
#include "core/HkError.h"
#include "operations/RaceRecalculation.h"
#include "operations/RaceSession.h"
#include "screens/RaceScreen.h"
#include "screens/SetupScreen.h"
#include "store/DataFolder.h"
#include "store/RaceFiles.h"
#include "support/BusyRecorder.h"
#include "support/RaceRig.h"
#include "support/RaceStoreSql.h"
#include "support/ScheduleText.h"
#include "support/ScriptedDialogs.h"
#include "timer/TimerLink.h"

#ifdef KORVEX_SIM_EXE
#include "support/SimProcess.h"
#endif

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>

namespace {

// These are compared for exact equality against the notice texts the dialogs record, so the
// embedded newlines and the leading space before "You" must match character for character.
const QString NoRacers = "There are no racers!";
const QString NoneRunning = "No Racers have been set as Running!\nUse Entries Screen to set cars Running.";
const QString NoTimer = "No lanes used information is available.\n You must connect Korvex II first.";

} // namespace

// The test slots share only the message constants above; each one creates and discards its own
// Rig.
class TestRaceScreen : public QObject
{
    Q_OBJECT
private slots:
    // The band as the operator first sees it: captions, hints, and the states of a race
    // with nothing scheduled.
    void bandAtStart()
    {
        Rig rig(false);
        QVERIFY(rig.race);
        // Describes one expected control: its object name, its expected caption and its expected
        // tooltip, where an empty hint means the control must have no tooltip.
        struct Control
        {
            const char* name;
            QString text;
            QString hint;
        };
        const QString projector = "Be sure you use a video projector with this screen.";
        const QList<Control> controls = {
            {"RLTotal", "Tot", ""},
            {"RLScheduled", "Sch", ""},
            {"RLRaced", "Run", ""},
            {"RLSet", "Set", ""},
            {"RLPeriod", "Per", ""},
            {"RLHeat", "Heat", ""},
            {"Label17", "Korvex II", projector},
            {"Label18", "Racing", projector},
            {"Image3", "", "Be sure you expand this screen to the projector size."},
            {"btCreateRuns", "Create Heat Order",
             "Click to schedule all 'running' cars in heats for this period."},
            {"btRunHeat", "Run Heat", "Click to display the next heat and make the computer 'Ready'."},
            {"btCancelRace", "Click to Pause Heat", "Click to hold off on the displayed heat for now."},
            {"btAccept", "Accept All", "Accept the ALL results of the heat displayed."},
            {"btReRace", "Re-Race Some", "Re-race some or all cars in the last heat immediately."},
        };
        // The controls are looked up only inside Panel6, so a control moved out of that panel
        // fails this test even if it still exists on the screen.
        QWidget* panel = rig.race->findChild<QWidget*>("Panel6");
        QVERIFY(panel);
        QCOMPARE(panel->toolTip(), QString("View current race statistics."));
        for (const Control& c : controls) {
            QWidget* w = panel->findChild<QWidget*>(c.name);
            QVERIFY2(w, c.name);
            // A control that is not a QLabel is read as a QPushButton; the list mixes labels and
            // buttons, and Image3 is expected to show an empty caption.
            const QString text = qobject_cast<QLabel*>(w) ? qobject_cast<QLabel*>(w)->text()
                                                          : qobject_cast<QPushButton*>(w)->text();
            QCOMPARE(text, c.text);
            QCOMPARE(w->toolTip(), c.hint);
        }
        // Only Label17 is checked for colour; the Korvex II caption is expected in blue.
        QCOMPARE(rig.race->Label17->palette().color(QPalette::WindowText), QColor(Qt::blue));

        // Nothing scheduled: a period may be scheduled, no heat can be run.
        QCOMPARE(rig.counters(), (QStringList{"0", "0", "0", "1", "1", "X"}));
        // Before anything is scheduled, scheduling is offered but running a heat is not: btRunHeat
        // is visible yet disabled, and the three result buttons are both hidden and disabled.
        QVERIFY(rig.race->btCreateRuns->isVisible() && rig.race->btCreateRuns->isEnabled());
        QVERIFY(rig.race->btRunHeat->isVisible() && !rig.race->btRunHeat->isEnabled());
        for (QPushButton* b : {rig.race->btCancelRace, rig.race->btAccept, rig.race->btReRace})
            QVERIFY2(!b->isVisible() && !b->isEnabled(), qPrintable(b->objectName()));
        // The record line of a race without results.
        QCOMPARE(rig.race->lRecord2->text(), QString("Record -   Car #   "));
    }

    // Every whole-race command is on the File menu under its caption, and shows the wait cursor
    // while it works and puts it back when done.
    void fileMenuCommands_data()
    {
        // Each row names a File menu caption and the notices it must produce; the check below uses
        // contains, so other notices may also appear, and an empty list checks no notice at all.
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("notices");
        QTest::newRow("repair") << "Repair/Recalculate current data."
                                << QStringList{RaceRecalculation::explanationText(), "Repair Data Complete"};
        QTest::newRow("start over") << "&Start Over - clear ALL heats - leave racers." << QStringList{};
        QTest::newRow("clear this period") << "Clear this Period only." << QStringList{};
        QTest::newRow("join") << "Join two sets of race data." << QStringList{};
        QTest::newRow("import") << "Import racer data (.txt) to this race."
                                << QStringList{
                                       "Total Racers added:  1\nFirst Car Number:  3\nLast Car Number:  3"};
    }

    void fileMenuCommands()
    {
        QFETCH(QString, caption);
        QFETCH(QStringList, notices);
        Rig rig(false);
        QVERIFY(rig.form);
        // Two running racers and one heat row give the whole-race commands data to act on;
        // CaptionCalculate then refreshes the form from the store.
        rig.addRacers(2, true);
        rig.store().insertHeat(1, 1, 3.0);
        rig.form->CaptionCalculate();

        // RaceA and RaceB are created beside the current race so the join row can pick them; the
        // test treats a false result from createRace as success.
        const DataFolder folder(rig.dir.path());
        for (const QString name : {"RaceA", "RaceB"}) {
            QVERIFY(!RaceFiles(folder).createRace(name));
            RaceStore other;
            other.open(folder, name);
            RacerRow r;
            r.CAR_NUM = 7;
            r.FIRST = name;
            r.LAST = "X";
            r.RUNNING = true;
            other.insertRacer(r);
        }
        // A one-line racer file for the import row; the expected notice reports exactly one racer
        // added, as car 3.
        QFile list(rig.dir.filePath("list.txt"));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write("Ann,Lee\n");
        list.close();
        // Dialog answers are scripted per row: join confirms, names the new race RaceC and picks
        // both files; import picks list.txt; repair gets no answers; every other row confirms
        // once.
        if (caption == "Join two sets of race data.")
            rig.dialogs.answer(Dialogs::Button::Yes)
                .answerInput("RaceC")
                .answerFiles({rig.dir.filePath("RaceA.hk2"), rig.dir.filePath("RaceB.hk2")});
        else if (caption == "Import racer data (.txt) to this race.")
            rig.dialogs.answerFile(list.fileName());
        else if (!caption.startsWith("Repair"))
            rig.dialogs.answer(Dialogs::Button::Yes);

        // The recorder's callback logs the override cursor each time it fires, so the list shows
        // whether the wait cursor came first and was cleared at the end.
        QStringList cursor;
        BusyRecorder busy(
            [&](bool) {
                const QCursor* c = QApplication::overrideCursor();
                cursor << (!c ? "none" : c->shape() == Qt::WaitCursor ? "wait" : "other");
            },
            rig.form);
        // The busy indicator is swapped for the recorder, and the scope guard puts the form back
        // as the indicator even when a failed check leaves the slot early.
        rig.form->session().setBusyIndicator(&busy);
        auto restore = qScopeGuard([&] { rig.form->session().setBusyIndicator(rig.form); });
        QMenu* file = rig.form->findChild<QMenu*>("File1");
        QVERIFY(file);
        QAction* item = nullptr;
        // Actions are matched by their full caption, including any ampersand; if two actions share
        // a caption, the last one wins.
        for (QAction* a : file->actions())
            if (a->text() == caption)
                item = a;
        QVERIFY2(item && item->isEnabled(), qPrintable(caption));
        item->trigger();

        // scriptDone confirms that every scripted answer was used, so a command that asks fewer
        // questions than expected also fails.
        QVERIFY(rig.dialogs.scriptDone());
        QVERIFY(!cursor.isEmpty());
        QCOMPARE(cursor.first(), QString("wait"));
        QCOMPARE(cursor.last(), QString("none"));
        // Checking for nullptr shows that the command popped each override cursor it pushed,
        // leaving none on the stack.
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        for (const QString& n : notices)
            QVERIFY2(rig.dialogs.texts("notice").contains(n), qPrintable(n));
    }

    void preconditions_data()
    {
        // Each row gives the racer count, whether those racers are set running, the one notice
        // expected and the page that must be current afterwards.
        QTest::addColumn<int>("racers");
        QTest::addColumn<bool>("running");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("page");
        // Without a timer throughout, so each row also shows which test comes first.
        QTest::newRow("no racers") << 0 << false << NoRacers << "Race";
        QTest::newRow("none running") << 3 << false << NoneRunning << "Entries";
        QTest::newRow("no timer") << 3 << true << NoTimer << "Race";
    }

    // Each stops with its message before anything is changed; only "none running" changes page.
    void preconditions()
    {
        QFETCH(int, racers);
        QFETCH(bool, running);
        QFETCH(QString, message);
        QFETCH(QString, page);
        Rig rig(false);
        QVERIFY(rig.race);
        rig.addRacers(racers, running);
        // Every row runs with no timer connected, so the racer checks must come before the timer
        // check for the first two rows to show their own messages.
        QVERIFY(!rig.form->timer().TimerConnected());

        rig.race->btCreateRuns->click();

        QCOMPARE(rig.dialogs.texts("notice"), QStringList{message});
        QCOMPARE(rig.form->Z->currentWidget()->objectName(), page);
        QCOMPARE(rig.schedule(), QString());
        // IS NOT 1 counts NULL as well as 0, so this requires every racer to still be flagged
        // NOT_ASSIGNED, meaning none were placed in a heat.
        QCOMPARE(RaceStoreSql::scalar(rig.store(), "SELECT count(*) FROM Racers WHERE NOT_ASSIGNED IS NOT 1")
                     .toInt(),
                 0);
        // The button caption is expected to return to Create Heat Order once the refused command
        // ends.
        rig.verifyScreenBack("Create Heat Order");
        QVERIFY(rig.race->btCreateRuns->isEnabled());
    }

    // With a timer the period is stored and the screen follows it; the run itself shows the
    // busy window and the progress bar. A late entry later is scheduled on its own after
    // the full recalculation, which is stored with the schedule.
    void schedulesWithConnectedTimer()
    {
        if (!haveSim())
            QSKIP("korvex-sim needs pseudo-terminals");
        Rig rig(true);
        QVERIFY(rig.race);
        QVERIFY(rig.form->timer().TimerConnected());
        // Mask 63 sets bits 0 to 5, that is all six lanes in use.
        rig.hk->session().settings().LanesUsedMask = 63;
        rig.addRacers(7, true);

        QStringList duringRun;
        // Logs every progress step as "value/maximum form-state cursor button-caption", so the
        // test can check the state of the screen while the run is still working.
        QObject::connect(rig.form->ProgressBar, &QProgressBar::valueChanged, rig.form, [&](int value) {
            duringRun << QString("%1/%2 %3 %4 %5")
                             .arg(value)
                             .arg(rig.form->ProgressBar->maximum())
                             .arg(rig.form->isEnabled() ? "enabled" : "disabled")
                             .arg(QApplication::overrideCursor() ? "wait" : "arrow")
                             .arg(rig.race->btCreateRuns->text());
        });
        rig.race->btCreateRuns->click();

        QCOMPARE(rig.dialogs.shown.size(), 0);
        // The schedule reads as car@lane with heats separated by "|": seven cars are expected in
        // two heats of four and three.
        QCOMPARE(rig.schedule(), QString("1@1 2@2 3@3 4@4 | 7@1 5@5 6@6"));
        // The progress bar is expected to run from 0 to 7, one step per racer, with the form
        // disabled, the wait cursor shown and the button reading Working throughout.
        QVERIFY(duringRun.contains("0/7 disabled wait Working"));
        QCOMPARE(duringRun.last(), QString("7/7 disabled wait Working"));
        QCOMPARE(rig.counters(), (QStringList{"7", "7", "0", "1", "1", "X"}));
        rig.verifyScreenBack("Create Race Order");
        QVERIFY(!rig.race->btCreateRuns->isEnabled());
        QVERIFY(rig.race->btRunHeat->isEnabled());
        QCOMPARE(rig.form->Z->currentWidget(), rig.race);
        QCOMPARE(rig.form->focusWidget(), rig.race->btRunHeat);

        // The period is run; a stale average and a late entry then call for the recalculation.
        rig.acceptAll();
        rig.form->CaptionCalculate();
        QCOMPARE(rig.counters(), (QStringList{"7", "0", "0", "1", "1", "X"}));
        QVERIFY(rig.race->btCreateRuns->isEnabled());
        // Car 3's correct average is saved and then overwritten with 9; car 8 is added as a late
        // entry. The next run must restore car 3's average and schedule car 8 alone.
        const QVariant rightAverage =
            RaceStoreSql::scalar(rig.store(), "SELECT R_AVG FROM Racers WHERE CAR_NUM = 3");
        RaceStoreSql::exec(rig.store(), "UPDATE Racers SET R_AVG = 9 WHERE CAR_NUM = 3");
        rig.addRacers(1, true, 8);
        duringRun.clear();

        rig.race->btCreateRuns->click();

        QCOMPARE(rig.dialogs.shown.size(), 0);
        // Only the late car is scheduled, in a heat of its own on lane 1; the seven cars that
        // already raced are not scheduled again.
        QCOMPARE(rig.schedule(), QString("8@1"));
        QCOMPARE(RaceStoreSql::scalar(rig.store(), "SELECT R_AVG FROM Racers WHERE CAR_NUM = 3"),
                 rightAverage);
        QCOMPARE(rig.counters(), (QStringList{"8", "1", "7", "1", "1", "X"}));
        QCOMPARE(duringRun.last(), QString("1/1 disabled wait Working"));
        rig.verifyScreenBack("Create Race Order");
        QVERIFY(rig.race->btRunHeat->isEnabled());
    }

    // While the lane boxes can still be changed they decide the lanes in use of the run.
    void laneBoxesDecideTheLanes()
    {
        if (!haveSim())
            QSKIP("korvex-sim needs pseudo-terminals");
        Rig rig(true);
        QVERIFY(rig.race);
        QVERIFY(rig.form->timer().TimerConnected());
        auto* lane6 = rig.form->Setup->findChild<QCheckBox*>("XLane6");
        QVERIFY(lane6);
        rig.hk->session().settings().LanesUsedMask = 63;
        rig.form->CaptionCalculate();
        QVERIFY(lane6->isEnabled());
        // Lane 6 is unchecked while its box is still enabled, so the run should take the lanes
        // from the boxes rather than from the stored mask.
        lane6->setChecked(false);
        rig.addRacers(7, true);

        rig.race->btCreateRuns->click();

        // Clearing lane 6 removes bit 5: 63 minus 32 gives 31, lanes 1 to 5.
        QCOMPARE(rig.hk->session().settings().LanesUsedMask, 31);
        // The second heat keeps off lane 6, putting cars on lanes 1, 2 and 5.
        QCOMPARE(rig.schedule(), QString("1@1 2@2 3@3 4@4 | 6@1 7@2 5@5"));
    }

    // A store that fails part-way keeps the previous state and gives the operator the screen back.
    void errorPartWayRestoresScreen()
    {
        if (!haveSim())
            QSKIP("korvex-sim needs pseudo-terminals");
        Rig rig(true);
        QVERIFY(rig.race);
        QVERIFY(rig.form->timer().TimerConnected());
        rig.addRacers(7, true);
        // This temporary trigger aborts every update of a racer's HEAT column, so the store fails
        // at the first racer it tries to place, after the run has begun.
        RaceStoreSql::exec(rig.store(), "CREATE TEMP TRIGGER fail_schedule BEFORE UPDATE OF HEAT ON Racers "
                                        "BEGIN SELECT RAISE(ABORT, 'disk full'); END");

        bool progressShown = false;
        QObject::connect(rig.form->ProgressBar, &QProgressBar::valueChanged, rig.form,
                         [&] { progressShown = rig.form->ProgressBar->isVisible(); });
        // The click handler is called directly so that HkError reaches the test instead of passing
        // through a Qt signal.
        QVERIFY_THROWS_EXCEPTION(HkError, rig.race->btCreateRunsClick());

        QVERIFY(progressShown); // it failed part-way, not before it began
        // After the failure, no heat is stored and no racer is left marked as placed.
        QCOMPARE(rig.schedule(), QString());
        QCOMPARE(RaceStoreSql::scalar(rig.store(), "SELECT count(*) FROM Racers WHERE NOT_ASSIGNED IS NOT 1")
                     .toInt(),
                 0);
        rig.verifyScreenBack("Create Heat Order");
        QVERIFY(rig.race->btCreateRuns->isEnabled());
        QVERIFY(!rig.race->btRunHeat->isEnabled());
        // The counters are the same as before the click, and the screen is handed back with
        // scheduling enabled.
        QCOMPARE(rig.counters(), (QStringList{"7", "0", "0", "1", "1", "X"}));
    }

    void periodEnd_data()
    {
        // The lane mask picks between a period end and a set end: one lane (mask 1) ends the set,
        // while two lanes (mask 3) end only period 1.
        QTest::addColumn<int>("lanesMask");
        QTest::addColumn<bool>("oneScheduled");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("looks");
        QTest::newRow("end of period 1 of 2")
            << 3 << false << QString(15, ' ') + "End of PERIOD 1\n\nPrint and Announce Results by Speed"
            << QStringList{"#ffff00 shown, "};
        QTest::newRow("end of set 1 on one lane")
            << 1 << false
            << QString(25, ' ') + "END OF SET 1\n\r\nALL CARS HAVE RUN IN ALL LANES EQUALLY.\n\n" +
                   QString(8, ' ') + "THIS IS THE END OF MOST RACES."
            << QStringList{"#0000ff hidden, "};
        // With car 2 still scheduled the period has not ended, so no notice, no looks and no
        // change are expected.
        QTest::newRow("period still running") << 3 << true << QString() << QStringList{};
    }

    // After the last heat of a period: the on-deck rotation stops and its line is cleared, the
    // message tells period or set (in blue for a set), and the Reports page follows.
    // Mid-period nothing happens.
    void periodEnd()
    {
        QFETCH(int, lanesMask);
        QFETCH(bool, oneScheduled);
        QFETCH(QString, message);
        QFETCH(QStringList, looks);
        Rig rig(false);
        QVERIFY(rig.race);
        rig.hk->session().settings().LanesUsedMask = lanesMask;
        for (int car = 1; car <= 2; ++car) {
            RacerRow r;
            r.CAR_NUM = car;
            r.FIRST = "Racer";
            r.LAST = QString::number(car);
            r.RUNNING = true;
            r.HEATS_RUN = 1;
            // The averages are 3.1 for car 1 and 3.2 for car 2; the test expects the record line
            // to name car 1.
            r.R_AVG = 3.0 + car / 10.0;
            // Both cars are marked as already run, except car 2 in the row where it is still
            // waiting to race.
            r.NOT_ASSIGNED = !(oneScheduled && car == 2);
            r.HEAT = 1;
            r.LANE = car;
            rig.store().insertRacer(r);
            rig.store().insertHeat(car, 1, r.R_AVG);
        }
        rig.form->CaptionCalculate();
        const QString recordLine = rig.race->lRecord2->text();
        QVERIFY(recordLine.contains("Car #1"));
        // The heat label is set and Timer1 started so the test can see whether the period end
        // clears the label and stops the rotation.
        rig.race->RVHeat->setText("1");
        rig.race->Timer1->start();

        rig.race->AnnouncePeriodEnd();

        // Either exactly the row's one notice appears, or no notice at all when the row's message
        // is empty.
        QCOMPARE(rig.dialogs.texts("notice"), message.isEmpty() ? QStringList{} : QStringList{message});
        QCOMPARE(rig.dialogs.looks, looks);
        // Mid-period, Timer1 keeps running and the record line, the heat label and the current
        // page stay exactly as they were.
        if (message.isEmpty()) {
            QVERIFY(rig.race->Timer1->isActive());
            QCOMPARE(rig.race->lRecord2->text(), recordLine);
            QCOMPARE(rig.race->RVHeat->text(), QString("1"));
            QCOMPARE(rig.form->Z->currentWidget(), rig.race);
            return;
        }
        QVERIFY(!rig.race->Timer1->isActive());
        // At the end of a period the heat label reads X, and the Reports page becomes current with
        // a yellow window background.
        QCOMPARE(rig.race->RVHeat->text(), QString("X"));
        QCOMPARE(rig.form->Z->currentWidget()->objectName(), QString("Reports"));
        QCOMPARE(rig.form->palette().color(QPalette::Window), QColor(Qt::yellow));
        QVERIFY(rig.race->Image3->isVisibleTo(rig.race));
    }
};

// QTEST_MAIN supplies the QApplication the widgets need; the moc include is required because
// Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(TestRaceScreen)
#include "test_race_screen.moc"
