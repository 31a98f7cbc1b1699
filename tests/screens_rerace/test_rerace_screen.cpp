/*
 * Drives the Re-Race tab of the whole program through real key clicks, mouse clicks and scripted
 * dialogs, then checks what the operator is told and what ends up in the race store. Each test
 * builds its own Rig. The Rig points the program at a temporary data folder, installs scripted
 * dialogs as the application's dialogs, records report previews by title, starts the program and
 * seeds three racers with five heat results. Tests call Rig::show before typing, so the window is
 * active and the screen's show handler has run with an empty dialog log. The Rig destructor takes
 * back each of these settings.
 */
#include "app/Heatkeeper.h"
#include "app/HkApplication.h"
#include "app/TForm1.h"
#include "operations/RaceSession.h"
#include "screens/RaceScreen.h"
#include "screens/ReRaceScreen.h"
#include "screens/ReportPreview.h"
#include "screens/SetupScreen.h"
#include "support/NoTimerDialogs.h"
#include "support/RaceStoreSql.h"
#include "support/RacerRows.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

using Button = Dialogs::Button;

// The program on a data folder of its own with a race already run in part, on the Re-Race tab,
// the preview window replaced by a recorder of the reports it would have shown.
struct Rig
{
    // Members are destroyed in reverse order, so the folder outlives the program and everything
    // else that was given its path.
    QTemporaryDir dir;
    NoTimerDialogs dialogs; // the program starts without a timer
    // Held by pointer so the destructor can end the program while the dialogs, viewer and
    // environment it was given still exist.
    std::unique_ptr<Heatkeeper> hk;
    // Stays null when start fails, as does r; tests check form before using either.
    TForm1* form = nullptr;
    ReRaceScreen* r = nullptr;
    // Titles of the report documents the program asked to preview, in the order asked.
    QStringList previews;

    Rig()
    {
        // Both variables are set before the program is built so that its start reads them; the
        // port path lies inside the fresh folder.
        qputenv("HEATKEEPER_DATA_DIR", dir.path().toUtf8());
        qputenv("HEATKEEPER_PORTS", (dir.path() + "/no-timer").toUtf8());
        // The cast is unchecked and relies on main having made an HkApplication.
        static_cast<HkApplication*>(qApp)->setDialogs(&dialogs);
        // The viewer captures this, so a Rig must never be copied or moved; the destructor clears
        // the viewer again.
        ReportPreview::setViewer(
            [this](const ScreenContext&, const ReportDocument& d, ReportFormat) { previews << d.title; });
        hk = std::make_unique<Heatkeeper>(dialogs, dir.path());
        // On a failed start nothing is seeded.
        if (!hk->start())
            return;
        form = hk->form();
        r = form->ReRace;
        RaceStore& s = store();
        // Seeds cars 12, 15 and 17; the last field of car 12's entry is what the group label later
        // shows after the category name.
        for (const QString fields : {"12|Ann|Lee|1|Wolf", "15|Bob|Ray", "17|Cy|Orr"})
            s.insertRacer(racerFromFields(fields));
        // Each entry is car, lane and time. Car 12 ran lanes 3 and 2, car 15 lanes 2 and 1, and
        // car 17 only lane 2. Lane 2 therefore holds three of the five times, which the
        // lane-removal test counts.
        for (const QString fields : {"12|3|3.1", "12|2|3.2", "15|2|3.4", "17|2|3.5", "15|1|3.3"}) {
            const QStringList p = fields.split('|');
            s.insertHeat(p[0].toInt(), p[1].toInt(), p[2].toDouble());
        }
        form->activateWindow();
    }
    ~Rig()
    {
        // The program is ended first, while its dialogs and viewer still exist; only then are the
        // global hooks and environment restored, so the next test starts bare.
        hk.reset();
        ReportPreview::setViewer({});
        static_cast<HkApplication*>(qApp)->setDialogs(nullptr);
        qunsetenv("HEATKEEPER_PORTS");
        qunsetenv("HEATKEEPER_DATA_DIR");
    }

    RaceStore& store() { return hk->session().store(); }

    // The page shown as the page change does it.
    bool show()
    {
        // Switches the tab directly and then calls the show handler by hand, so the handler runs
        // once, at a known point.
        form->Z->setCurrentWidget(r);
        form->activateWindow();
        // Key clicks go to the focus widget, so an inactive window would make every typed key
        // miss; the caller sees false instead.
        if (!QTest::qWaitForWindowActive(form))
            return false;
        // Cleared after activation so the log holds only what the show handler itself reports.
        dialogs.clear();
        r->ReRaceShow();
        return true;
    }

    static QWidget* focus() { return QApplication::focusWidget(); }
    // Typing goes to whatever has focus, so a test types into the box the screen's own focus moves
    // chose.
    static void type(const QString& text) { QTest::keyClicks(focus(), text); }
    static void tab()
    {
        // The widget is taken before the key so the Tab is delivered to the box being left, which
        // triggers its leave checks.
        QWidget* w = focus();
        QTest::keyClick(w, Qt::Key_Tab);
    }
};

// Compared whole against the single notice the Help button shows.
const QString kHelp =
    "This screen allows existing heat results to\n  be voided and re-run. Only a Car that is Running\n  and "
    "only a "
    "Lane run by that Car may be entered.\n\nNew Heats will be added to the existing Heat\n  Schedule or a "
    "Heat "
    "Schedule will be created.\n\nRacer information including Lanes Run is provided\n  once the Car Number "
    "is "
    "known. Repeated Lane\n  Numbers indicate multiple Sets in Set order.\n\nClick the ReRace Car button to "
    "erase the\n  old result and create the new heat.\n\nShow All Heats will show any heats not yet run\n  "
    "as "
    "well as any newly created heat or heats.\n\nClear All Lane x Results will delete the result but\n  not "
    "create new heats. It is intended to allow the\n  elimination from the results of one faulty lane\n  run "
    "by "
    "many but perhaps not all racers.";

} // namespace

// Each slot builds its own Rig, so no test sees another's racers, heats or dialog answers.
class TestReRaceScreen : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives an object name, the text the widget shows and its tooltip; the image and the
    // three boxes show no text, and each lane box shares its hint with its label.
    void controls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("hint");
        const QString car = "Enter the car number to re-race.";
        const QString lane = "Enter the bad lane.";
        QTest::newRow("Label30") << "Label30"
                                 << "Korvex II"
                                 << "";
        QTest::newRow("Label31") << "Label31"
                                 << "Re-Race"
                                 << "";
        QTest::newRow("Label32") << "Label32"
                                 << "Car Number" << car;
        QTest::newRow("Label33") << "Label33"
                                 << "Lane" << lane;
        QTest::newRow("Image5") << "Image5"
                                << ""
                                << "Oops...oh well, no one is perfect.";
        QTest::newRow("bShowHeats") << "bShowHeats"
                                    << "Show All Heats"
                                    << "Shows/prints a new heat schedule.";
        QTest::newRow("HelpReRace") << "HelpReRace"
                                    << "Help"
                                    << "Click for detailed help information..";
        QTest::newRow("eCarNum") << "eCarNum"
                                 << "" << car;
        QTest::newRow("eLaneNum") << "eLaneNum"
                                  << "" << lane;
        QTest::newRow("bNewRun") << "bNewRun"
                                 << "ReRace Car"
                                 << "Delete the previous result and add\nthis car number-lane to a new heat.";
        // The gap in the caption is where the lane box sits over the button, as
        // laneBoxSitsInItsButtonsCaption checks.
        QTest::newRow("bRRClearResult")
            << "bRRClearResult"
            << "Clear All Lane        Results"
            << "Removes result without creating new heat.\nCan be used to kill a bad lane for many cars.";
        QTest::newRow("eLaneRemove") << "eLaneRemove"
                                     << "" << lane;
    }

    // Besides the row's widget, every row rechecks fixed traits: the tab title, the page's object
    // name, the hidden group label and the one-character lane boxes.
    void controls()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, hint);
        Rig rig;
        QVERIFY(rig.form);
        QCOMPARE(rig.form->Z->tabText(rig.form->Z->indexOf(rig.r)), QString("Re-Race"));
        QCOMPARE(rig.r->objectName(), QString("ReRace"));
        auto* w = rig.r->findChild<QWidget*>(name);
        QVERIFY(w);
        QString shown;
        // Only labels, push buttons and line edits have their text read; any other widget, such as
        // the image, compares as an empty string.
        if (auto* l = qobject_cast<QLabel*>(w))
            shown = l->text();
        else if (auto* b = qobject_cast<QPushButton*>(w))
            shown = b->text();
        else if (auto* e = qobject_cast<QLineEdit*>(w))
            shown = e->text();
        QCOMPARE(shown, text);
        QCOMPARE(w->toolTip(), hint);
        QVERIFY(rig.r->lReRaceGroup->isHidden());
        QCOMPARE(rig.r->eLaneNum->maxLength(), 1);
        QCOMPARE(rig.r->eLaneRemove->maxLength(), 1);
    }

    // At three window sizes the lane box keeps a fixed offset of 144, 6 from the button's top-left
    // corner, lies wholly inside the button and is the widget found at its own centre.
    void laneBoxSitsInItsButtonsCaption()
    {
        Rig rig;
        QVERIFY(rig.show());
        for (const QSize size : {QSize(1024, 700), QSize(1260, 780), QSize(800, 560)}) {
            rig.form->resize(size);
            // Lets the layout apply the resize before positions are read.
            QApplication::processEvents();
            const QPoint button = rig.r->bRRClearResult->pos();
            QCOMPARE(rig.r->eLaneRemove->pos(), button + QPoint(144, 6));
            // On top of the button, where a click reaches it.
            QCOMPARE(rig.r->childAt(rig.r->eLaneRemove->geometry().center()), rig.r->eLaneRemove);
            QVERIFY(rig.r->bRRClearResult->geometry().contains(rig.r->eLaneRemove->geometry()));
        }
    }

    // With the heats table emptied, the show handler gives one notice and leaves focus in the car
    // box.
    void nothingToReRun()
    {
        Rig rig;
        RaceStoreSql::exec(rig.store(), "DELETE FROM Heats");
        QVERIFY(rig.show());
        QCOMPARE(rig.dialogs.texts("notice"),
                 QStringList{"No heats have been run, there is nothing to re-run."});
        QCOMPARE(Rig::focus(), rig.r->eCarNum);
    }

    void reRaceACarFromTheKeyboard()
    {
        Rig rig;
        // Puts stale text in the name label so the test can see that showing the page clears it.
        rig.r->lReRaceName->setText("stale");
        QVERIFY(rig.show());
        QVERIFY(rig.r->lReRaceName->text().isEmpty());
        QCOMPARE(Rig::focus(), rig.r->eCarNum);

        // Leaving the car box shows the racer and the lanes it ran.
        Rig::type("12");
        Rig::tab();
        QCOMPARE(Rig::focus(), rig.r->eLaneNum);
        QCOMPARE(rig.r->lReRaceName->text(), QString("Ann Lee"));
        // Lanes are listed in the order the heats were inserted, lane 3 then lane 2, each time
        // with four decimals.
        QCOMPARE(rig.r->lReRaceLanes->text(), QString("Lane/Time\n3 / 3.1000\n2 / 3.2000\n"));
        // The group label joins the first category name to the group field of car 12's entry.
        QCOMPARE(rig.r->lReRaceGroup->text(), rig.hk->session().categoryNames().value(0) + " - Wolf");
        QCOMPARE(rig.r->bNewRun->text(), QString("ReRace Car #12"));
        QVERIFY(rig.dialogs.shown.isEmpty());

        // A lane the car never ran is refused on leaving the box, which is emptied and keeps the focus.
        Rig::type("1");
        Rig::tab();
        QCOMPARE(rig.dialogs.texts("notice"), QStringList{"Car 12 has not run in Lane 1."});
        QVERIFY(rig.r->eLaneNum->text().isEmpty());
        QCOMPARE(Rig::focus(), rig.r->eLaneNum);

        rig.dialogs.clear();
        Rig::type("3");
        // The answer is queued before the click because the confirm is asked inside the click.
        rig.dialogs.answer(Button::Yes);
        QTest::mouseClick(rig.r->bNewRun, Qt::LeftButton);
        QCOMPARE(rig.dialogs.texts("confirm"), QStringList{"Confirm erase previous results."});
        QCOMPARE(rig.dialogs.texts("notice"), QStringList{"Added Heat 1 for Car 12 in Lane 3."});
        const RacerRow racer = *rig.store().racerByCar(12);
        // The racer is now scheduled for heat 1 in lane 3 and no longer unassigned.
        QCOMPARE(racer.HEAT.value_or(0), 1);
        QCOMPARE(racer.LANE.value_or(0), 3);
        QVERIFY(!racer.NOT_ASSIGNED.value_or(true));
        // Car 12 had two results; the lane 3 result is erased and the lane 2 result is kept,
        // leaving one.
        QCOMPARE(RaceStoreSql::scalar(rig.store(), "SELECT count(*) FROM Heats WHERE CAR_NUM = 12").toInt(),
                 1);
        // Ready for the next car.
        QVERIFY(rig.r->eCarNum->text().isEmpty() && rig.r->eLaneNum->text().isEmpty());
        QVERIFY(rig.r->lReRaceName->text().isEmpty() && rig.r->lReRaceLanes->text().isEmpty());
        QCOMPARE(rig.r->bNewRun->text(), QString("ReRace Car"));
        QCOMPARE(Rig::focus(), rig.r->eCarNum);
        QCOMPARE(rig.form->Z->currentWidget(), rig.r);
    }

    void invalidEntryOnTheButton()
    {
        Rig rig;
        QVERIFY(rig.show());
        // Clicked with both boxes empty: the button refuses before any confirm is asked.
        QTest::mouseClick(rig.r->bNewRun, Qt::LeftButton);
        QCOMPARE(rig.dialogs.texts("notice"), QStringList{"Must have a valid Car and Lane to proceed."});
        QVERIFY(rig.dialogs.texts("confirm").isEmpty());
        QCOMPARE(Rig::focus(), rig.r->eCarNum);
    }

    void leavingTheLaneBoxRemovesTheLane()
    {
        Rig rig;
        QVERIFY(rig.show());
        // The session must announce the change to lanes in use exactly once.
        QSignalSpy lanesTold(&rig.hk->session(), &RaceSession::lanesUsedChanged);
        const int mask = rig.hk->session().lanesUsedMask();
        // Bit 1 stands for lane 2, as the final mask check and the second Setup lane box show.
        QVERIFY(mask & 0b10);
        rig.r->eLaneRemove->setFocus();
        Rig::type("2");
        rig.dialogs.answer(Button::Yes);
        Rig::tab();
        QCOMPARE(
            rig.dialogs.texts("confirm"),
            QStringList{"THIS WILL PERMANENTLY ERASE\n     ALL RESULTS FOR LANE 2.\n     AND DISABLE LANE 2 "
                        "FOR\n     THE REST OF THIS RACE.\n\n     Yes to continue, No to exit"});
        // The confirm defaults to No, so pressing Enter keeps the results.
        QVERIFY(rig.dialogs.defaultButtons.value(0) == Button::No);
        // Car 17 ran only lane 2, so it is the one car left a heat behind.
        QCOMPARE(
            rig.dialogs.texts("notice"),
            QStringList{"3 Times in Lane 2 were deleted.\n1 car now has fewer heats than the others; the "
                        "next \"Create Race Order\" gives it make-up heats first."});
        QVERIFY(rig.r->eLaneRemove->text().isEmpty());
        QCOMPARE(rig.hk->session().lanesUsedMask(), mask & ~0b10);
        QCOMPARE(lanesTold.count(), 1);
        // After a removal the program switches to the Setup tab.
        QCOMPARE(rig.form->Z->currentWidget(), rig.form->Setup);
        // Five heats less the three in lane 2 leaves two.
        QCOMPARE(RaceStoreSql::scalar(rig.store(), "SELECT count(*) FROM Heats").toInt(), 2);
        // The Setup tab shows the lane out of use, although its boxes can no longer change.
        QVERIFY(!rig.form->Setup->XLane[1]->isChecked());
    }

    // What the operator is told about an entry that is refused, and which boxes are emptied.
    // Racer 20 is not running and ran lane 4; 40 has run nothing; 12 ran lanes 3 and 2.
    void refusalsAreExplained_data()
    {
        // Box picks the flow, either re-racing a car or removing a lane. Answer is -1 when no
        // dialog answer is queued, otherwise the button to give. Emptied lists, space-separated,
        // the boxes a refusal cleared.
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("car");
        QTest::addColumn<QString>("lane");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("notices");
        QTest::addColumn<QString>("emptied");

        // Shared tail of the out-of-range notice for the remove box.
        const QString range = " is not a lane: enter one digit from 1 to 6.";
        // An empty lane box gives no notice on leaving, but the button still refuses with the must
        // notice.
        QTest::newRow("no lane") << "rerace"
                                 << "12"
                                 << "" << -1 << QStringList{} << "";
        QTest::newRow("car without results")
            << "rerace"
            << "40"
            << "3" << -1 << QStringList{"Car 40 has not run any heats."} << "car";
        QTest::newRow("lane without results")
            << "rerace"
            << "12"
            << "5" << -1 << QStringList{"Lane 5 has not had any heats."} << "lane";
        QTest::newRow("car not in that lane")
            << "rerace"
            << "12"
            << "1" << -1 << QStringList{"Car 12 has not run in Lane 1."} << "lane";
        QTest::newRow("car not running")
            << "rerace"
            << "20"
            << "4" << -1 << QStringList{"Car 20 is not running. Only a running car can be re-raced."}
            << "car";
        QTest::newRow("both refused")
            << "rerace"
            << "40"
            << "6" << -1 << QStringList{"Car 40 has not run any heats.", "Lane 6 has not had any heats."}
            << "car lane";
        // A valid entry answered No: the confirm is asked once, nothing is told and nothing is
        // stored.
        QTest::newRow("re-race declined") << "rerace"
                                          << "12"
                                          << "3" << int(Button::No) << QStringList{} << "";

        QTest::newRow("remove lane 7") << "remove"
                                       << ""
                                       << "7" << -1 << QStringList{"Lane 7" + range} << "remove";
        QTest::newRow("remove lane 0") << "remove"
                                       << ""
                                       << "0" << -1 << QStringList{"Lane 0" + range} << "remove";
        QTest::newRow("remove lane without results")
            << "remove"
            << ""
            << "5" << -1 << QStringList{"Lane 5 has no heats."} << "remove";
        // Lane 2 has heats, so the removal reaches its confirm, which is declined.
        QTest::newRow("removal declined") << "remove"
                                          << ""
                                          << "2" << int(Button::No) << QStringList{} << "";
    }

    void refusalsAreExplained()
    {
        const QString must = "Must have a valid Car and Lane to proceed.";
        QFETCH(QString, box);
        QFETCH(QString, car);
        QFETCH(QString, lane);
        QFETCH(int, answer);
        QFETCH(QStringList, notices);
        QFETCH(QString, emptied);

        Rig rig;
        // Adds car 20, which is not running but has a lane 4 result, and car 40, which has no
        // results.
        rig.store().insertRacer(racerFromFields("20|Dee|Fox|0"));
        rig.store().insertRacer(racerFromFields("40|Eve|Kim"));
        rig.store().insertHeat(20, 4, 3.6);
        QVERIFY(rig.show());
        // Taken after seeding; no refusal or decline in any row may change it.
        const int heats = rig.store().heats().size();
        if (answer >= 0)
            rig.dialogs.answer(Button(answer));

        QStringList wasEmptied;
        if (box == "rerace") {
            // Leaving a box checks what the boxes hold.
            rig.r->eCarNum->setText(car);
            rig.r->eLaneNum->setText(lane);
            // Runs the leave check directly rather than by moving focus.
            rig.r->SetRRCaptions();
            QCOMPARE(rig.dialogs.texts("notice"), notices);
            if (!car.isEmpty() && rig.r->eCarNum->text().isEmpty())
                wasEmptied << "car";
            if (!lane.isEmpty() && rig.r->eLaneNum->text().isEmpty())
                wasEmptied << "lane";
            // The button checks the entry again before anything is asked.
            rig.dialogs.clear();
            if (answer >= 0)
                rig.dialogs.answer(Button(answer));
            rig.r->eCarNum->setText(car);
            rig.r->eLaneNum->setText(lane);
            QTest::mouseClick(rig.r->bNewRun, Qt::LeftButton);
            // Without a queued answer every rerace row is a refused entry, so the button ends with
            // the must notice; with an answer the entry is valid and the confirm is asked exactly
            // once.
            if (answer < 0)
                notices << must;
            QCOMPARE(rig.dialogs.texts("confirm").size(), answer >= 0 ? 1 : 0);
        } else {
            rig.r->eLaneRemove->setText(lane);
            QTest::mouseClick(rig.r->bRRClearResult, Qt::LeftButton);
            if (rig.r->eLaneRemove->text().isEmpty())
                wasEmptied << "remove";
        }
        QCOMPARE(rig.dialogs.texts("notice"), notices);
        QCOMPARE(wasEmptied.join(' '), emptied);
        if (answer >= 0)
            QVERIFY(rig.dialogs.defaultButtons.value(0) == Button::No);
        // Every queued answer must have been used, which proves the confirm was really reached.
        QVERIFY(rig.dialogs.scriptDone());
        QCOMPARE(int(rig.store().heats().size()), heats);
    }

    // An error in a click handler ends that operation on the screen: the screen's own dialogs
    // tell it, and nothing of it is left for the application's last resort.
    void errorInAClickIsReportedByTheScreen()
    {
        Rig rig;
        QVERIFY(rig.show());
        const RacerRow before = *rig.store().racerByCar(12);
        const int heats = int(rig.store().heats().size());
        // Installed as the application's dialogs, so anything that escaped the screen would show
        // up here rather than in the screen's log.
        ScriptedDialogs lastResort;
        static_cast<HkApplication*>(qApp)->setDialogs(&lastResort);
        // The rebuild after the re-race fails while it writes the team rows.
        RaceStoreSql::exec(rig.store(), "CREATE TEMP TRIGGER failing BEFORE INSERT ON Teams "
                                        "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
        rig.r->eCarNum->setText("12");
        rig.r->eLaneNum->setText("3");
        rig.dialogs.answer(Button::Yes);
        QTest::mouseClick(rig.r->bNewRun, Qt::LeftButton);
        // The usual dialogs are restored and the trigger is dropped before the checks, so the
        // Rig's teardown and later reads see a plain store.
        static_cast<HkApplication*>(qApp)->setDialogs(&rig.dialogs);
        RaceStoreSql::exec(rig.store(), "DROP TRIGGER temp.failing");

        const QStringList errors = rig.dialogs.texts("critical");
        QCOMPARE(errors.size(), 1);
        // The failure message is printed if the check fails.
        QVERIFY2(errors.value(0).contains("disk full"), qPrintable(errors.value(0)));
        QVERIFY(lastResort.shown.isEmpty());
        QVERIFY(rig.dialogs.texts("notice").isEmpty());
        // Nothing of the re-race was stored, and the entry stays for another try.
        QCOMPARE(rig.store().racerByCar(12)->HEAT, before.HEAT);
        QCOMPARE(rig.store().racerByCar(12)->NOT_ASSIGNED, before.NOT_ASSIGNED);
        QCOMPARE(int(rig.store().heats().size()), heats);
        QCOMPARE(rig.r->eCarNum->text(), QString("12"));
    }

    void helpIsAPlainNotice()
    {
        Rig rig;
        QVERIFY(rig.show());
        QTest::mouseClick(rig.r->HelpReRace, Qt::LeftButton);
        QCOMPARE(rig.dialogs.texts("notice"), QStringList{kHelp});
    }

    void showAllHeats_data()
    {
        QTest::addColumn<bool>("scheduled");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("previews");
        QTest::addColumn<bool>("createAsked");
        // Heats waiting comes from giving car 15 a heat assignment: the schedule is previewed and
        // nothing is asked. Without one, the confirm is asked, and Yes requests heat creation and
        // moves to the Race tab.
        QTest::newRow("heats waiting") << true << -1 << 1 << false;
        QTest::newRow("none, create them") << false << int(Button::Yes) << 0 << true;
        QTest::newRow("none, declined") << false << int(Button::No) << 0 << false;
    }

    void showAllHeats()
    {
        QFETCH(bool, scheduled);
        QFETCH(int, answer);
        QFETCH(int, previews);
        QFETCH(bool, createAsked);
        Rig rig;
        QVERIFY(rig.show());
        if (scheduled)
            RaceStoreSql::exec(rig.store(),
                               "UPDATE Racers SET HEAT = 1, LANE = 1, NOT_ASSIGNED = 0 WHERE CAR_NUM = 15");
        if (answer >= 0)
            rig.dialogs.answer(Button(answer));
        // Watches the screen's request to create the heat order.
        QSignalSpy create(rig.r, &ReRaceScreen::createHeatOrderRequested);
        QTest::mouseClick(rig.r->bShowHeats, Qt::LeftButton);
        QCOMPARE(rig.previews.size(), previews);
        QCOMPARE(rig.dialogs.texts("confirm"),
                 scheduled ? QStringList{}
                           : QStringList{"Heats have not been created\nWould you like to create them now?"});
        QCOMPARE(create.count(), createAsked ? 1 : 0);
        // The cast gives both branches the same pointer type.
        QCOMPARE(rig.form->Z->currentWidget(), createAsked ? static_cast<QWidget*>(rig.form->Race) : rig.r);
    }
};

int main(int argc, char** argv)
{
    // Built before any widget, and of this type because the Rig casts qApp to it.
    HkApplication app(argc, argv);
    TestReRaceScreen test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_rerace_screen.moc"
