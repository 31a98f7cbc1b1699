#include "app/HkApplication.h"
#include "operations/RaceSession.h"
#include "screens/widgets/ServiceConsole.h"
#include "screens/widgets/UpDown.h"
#include "store/RaceStore.h"
#include "support/RaceStoreSql.h"
#include "support/SetupFixture.h"
#include "support/SimProcess.h"
#include "timer/TimerLink.h"
#include "timer/TimerProtocol.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <memory>

using Button = Dialogs::Button;

namespace {
int probes(const QByteArray& received)
{
    return received.count(TimerProtocol::IdentProbe);
}
} // namespace

// The Setup and Hidden screens against the simulator: what the timer reports shows on the
// screen, and every control sends its command, byte for byte.
class TestSetupTimer : public QObject
{
    Q_OBJECT
private slots:
    void timerSettingsShownAndChangesSent();
    void lanesUsedFollowTheTimersLanes();
    void schedulingTakesTheLanesTheBoxesOffer();
    void laneBoxesStayLockedAcrossAReconnect();
    void timerThatLostItsSettingsIsToldAndSetBack();
};

void TestSetupTimer::timerSettingsShownAndChangesSent()
{
    SetupFixture f;
    // Tie 1.5 ms, end 10 s, lanes 1-4, style 3.
    SimProcess sim(f.portPath(), f.dir.filePath("sim.log"),
                   {"--tie", "15", "--end", "40", "--lanes", "15", "--style", "3"});
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    QVERIFY(f.start());
    QVERIFY(f.dialogs.shown.isEmpty());
    QVERIFY(f.form()->timer().TimerConnected());
    QCOMPARE(probes(sim.received()), 1); // one search at start-up

    SetupScreen* s = f.setup();
    QCOMPARE(s->LTieTime->text(), QString("1.5 mS"));
    QCOMPARE(s->UDTieTime->position(), 15);
    QCOMPARE(s->LEndTime->text(), QString("10 S"));
    QCOMPARE(s->UDEndTime->position(), 10);
    QVERIFY(s->RBLanesTimes->isChecked());
    QCOMPARE(f.form()->Hidden->LLanes->text(), QString("4 Lanes"));
    QVERIFY(!s->LblConnection->isVisibleTo(s));
    for (int k = 0; k < 6; ++k) {
        QCOMPARE(s->XLane[k]->isEnabled(), k < 4);
        QCOMPARE(s->XLane[k]->y(), 22);
    }

    const qsizetype before = sim.received().size();
    for (int i = 0; i < 6; ++i) // the sixth click finds the arrow at its end
        QTest::mouseClick(s->UDTieTime->upArrow(), Qt::LeftButton);
    QCOMPARE(s->LTieTime->text(), QString("2.0 mS"));
    QTest::mouseClick(s->UDEndTime->downArrow(), Qt::LeftButton);
    s->RBNone->click();
    QCOMPARE(f.hk->session().settings().AnnounceStyle, 0);
    s->AudTest->click();
    QTest::mouseDClick(s->lUnHide, Qt::LeftButton);
    QTest::mouseDClick(s->lUnHide, Qt::LeftButton); // hiding sends nothing
    UpDown* lanes = f.form()->Hidden->UDLanes;
    for (int i = 0; i < 4; ++i) // 4 -> 3 -> 2 -> 1, then held at 1
        lanes->click(UpDown::Button::Down);
    QCOMPARE(f.form()->Hidden->LLanes->text(), QString("1 Lanes"));
    QCOMPARE(f.hk->session().settings().LanesUsedMask, 1);

    QByteArray expected = "1P\r1Q\r1R\r1S\r1T\r" // tie 1.6 .. 2.0 ms
                          "2d\r"                 // end 9 s = 36 quarter seconds
                          "4@\r"                 // no announcements
                          "6\xa4\r";             // audio test: every phrase
    expected += TimerProtocol::resetLinePieces().join();
    expected += "eG\reC\reA\reA\r";
    QTRY_COMPARE(sim.received().mid(before), expected);

    // Every return to the Setup tab looks for the timer again.
    f.showTab("Entries");
    f.showTab("Setup");
    QCOMPARE(probes(sim.received()), 2);
    QVERIFY(f.dialogs.shown.isEmpty());

    // The service console names the port the timer answers on.
    QTest::mouseDClick(s->Image4, Qt::LeftButton);
    auto* console = f.form()->findChild<ServiceConsole*>("ServiceConsole");
    QVERIFY(console);
    QCOMPARE(console->portMap()->rowCount(), 20);
    QCOMPARE(console->portMap()->item(0, 0)->text(), QString("COM 1"));
    QCOMPARE(console->portMap()->item(0, 1)->text(), f.portPath());
    QCOMPARE(console->portMap()->item(0, 2)->text(), QString("Korvex II connected"));
    QCOMPARE(console->portMap()->item(1, 2)->text(), QString("no device"));
    console->close();
}

void TestSetupTimer::lanesUsedFollowTheTimersLanes()
{
    SetupFixture f;
    SimProcess sim(f.portPath(), f.dir.filePath("sim.log"), {"--lanes", "15"});
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    QVERIFY(f.start());
    SetupScreen* s = f.setup();
    RaceSettings& settings = f.hk->session().settings();
    // The stored lanes were all six; only the timer's four can be used.
    QCOMPARE(settings.LanesUsedMask, 63);
    s->XLane[3]->click();
    QCOMPARE(settings.LanesUsedMask, 7);
    QCOMPARE(f.hk->session().progress().LanesUsedCount, 3);

    // Unchecking every lane is refused and the timer's lanes come back.
    for (int k = 0; k < 3; ++k)
        s->XLane[k]->click();
    QCOMPARE(f.dialogs.texts("notice"), QStringList{QString(SetupScreen::kNoLanesText)});
    for (int k = 0; k < 4; ++k)
        QVERIFY(s->XLane[k]->isChecked());
    QCOMPARE(settings.LanesUsedMask, 15);
    QCOMPARE(f.hk->session().progress().LanesUsedCount, 4);
    // Stored with the race: "0" + 15.
    QCOMPARE(f.group().row(5).G_NAME.at(3), QChar('0' + 15));
}

// The boxes decide the lanes when scheduling begins, even when nothing was clicked since the
// timer took two of the stored lanes out of reach.
void TestSetupTimer::schedulingTakesTheLanesTheBoxesOffer()
{
    SetupFixture f;
    SimProcess sim(f.portPath(), f.dir.filePath("sim.log"), {"--lanes", "15"});
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    QVERIFY(f.start());
    RaceSession& session = f.hk->session();
    QCOMPARE(session.settings().LanesUsedMask, 63);
    f.setup()->XLane[1]->setChecked(false);
    QCOMPARE(session.settings().LanesUsedMask, 63);

    session.settleLanes(true);
    QCOMPARE(session.settings().LanesUsedMask, 0b1101);
    QCOMPARE(session.progress().LanesUsedCount, 3);
    QCOMPARE(f.group().row(5).G_NAME.at(3), QChar('0' + 0b1101));
    QVERIFY(f.dialogs.texts("notice").isEmpty());
}

void TestSetupTimer::laneBoxesStayLockedAcrossAReconnect()
{
    SetupFixture f;
    auto sim = std::make_unique<SimProcess>(f.portPath(), f.dir.filePath("sim.log"));
    QVERIFY2(sim->start(), qPrintable(sim->error()));
    QVERIFY(f.start());
    SetupScreen* s = f.setup();
    // Racing has begun: one result is stored.
    RacerRow r;
    r.CAR_NUM = 1;
    r.FIRST = "Ann";
    r.RUNNING = true;
    f.hk->session().store().insertRacer(r);
    f.hk->session().store().insertHeat(1, 1, 3.1234);
    f.form()->CaptionCalculate();
    QVERIFY(!s->XLane[0]->isEnabled());

    // The cable goes and comes back while a setting is changed: the timer is found again, but
    // the lanes in use still cannot be changed.
    sim.reset();
    SimProcess again(f.portPath(), f.dir.filePath("sim2.log"));
    QVERIFY2(again.start(), qPrintable(again.error()));
    QTest::mouseClick(s->UDEndTime->upArrow(), Qt::LeftButton);
    QCOMPARE(
        f.dialogs.texts("notice"),
        QStringList{"Connection to Korvex II has been LOST!\n Will attempt automatic reconnect. (put) "});
    QVERIFY(f.form()->timer().TimerConnected());
    for (QCheckBox* box : s->XLane)
        QVERIFY(!box->isEnabled());
    QVERIFY(s->LblConnection->isVisibleTo(s));
    QCOMPARE(s->LblConnection->text(), QString("Can't be changed once racing begins."));
    const int mask = f.hk->session().settings().LanesUsedMask;
    s->XLane[5]->click();
    QCOMPARE(f.hk->session().settings().LanesUsedMask, mask);

    // Lost for good: the boxes say so at once.
    RaceStoreSql::exec(f.hk->session().store(), "DELETE FROM Heats");
    f.form()->CaptionCalculate();
    QVERIFY(s->XLane[0]->isEnabled());
    again.kill();
    f.dialogs.answer(Button::Ignore);
    s->AudTest->click();
    QVERIFY(!f.form()->timer().TimerConnected());
    for (QCheckBox* box : s->XLane)
        QVERIFY(!box->isEnabled());
    QCOMPARE(s->LblConnection->text(), QString("Korvex II connection not found."));
}

int main(int argc, char** argv)
{
    HkApplication app(argc, argv);
    TestSetupTimer test;
    return QTest::qExec(&test, argc, argv);
}

// A timer that forgot the race's tie time overnight: its own value wins, the operator reads
// which value changed, and one click sends the race's values back for good.
void TestSetupTimer::timerThatLostItsSettingsIsToldAndSetBack()
{
    SetupFixture f;
    const QString state = f.dir.filePath("timer.state");
    auto sim =
        std::make_unique<SimProcess>(f.portPath(), f.dir.filePath("sim1.log"), QStringList{"--state", state});
    QVERIFY2(sim->start(), qPrintable(sim->error()));
    QVERIFY(f.start());
    for (int i = 0; i < 10; ++i)
        QTest::mouseClick(f.setup()->UDTieTime->upArrow(), Qt::LeftButton);
    QCOMPARE(f.hk->session().settings().TieTime, 2.0);
    QTRY_VERIFY(sim->received().endsWith("1T\r"));
    f.hk.reset();
    sim->kill();

    // Overnight the timer lost what it was told.
    QVERIFY(QFile::remove(state));
    sim =
        std::make_unique<SimProcess>(f.portPath(), f.dir.filePath("sim2.log"), QStringList{"--state", state});
    QVERIFY2(sim->start(), qPrintable(sim->error()));
    QVERIFY(f.start());
    SetupScreen* s = f.setup();
    QCOMPARE(f.hk->session().settings().TieTime, 1.0);
    QCOMPARE(s->LTieTime->text(), QString("1.0 mS"));
    auto* told = f.form()->findChild<QLabel*>("lTimerValues");
    QVERIFY(told);
    QVERIFY2(told->text().contains(QString::fromUtf8("Tie time 2.0 \u2192 1.0 mS")),
             qPrintable(told->text()));
    QVERIFY(s->BSendRaceValues->isVisibleTo(s));
    QVERIFY(f.dialogs.shown.isEmpty()); // nothing held up the start

    const qsizetype before = sim->received().size();
    s->BSendRaceValues->click();
    QCOMPARE(f.hk->session().settings().TieTime, 2.0);
    QCOMPARE(s->LTieTime->text(), QString("2.0 mS"));
    QTRY_VERIFY(sim->received().mid(before).startsWith("1T\r2\\\r4"));
    QVERIFY(told->text().isEmpty());
    QVERIFY(!s->BSendRaceValues->isVisibleTo(s));

    // The program restarted against the same timer: the race's values and the timer's agree.
    f.hk.reset();
    QVERIFY(f.start());
    QCOMPARE(f.hk->session().settings().TieTime, 2.0);
    told = f.form()->findChild<QLabel*>("lTimerValues");
    QVERIFY(told->text().isEmpty());
    QVERIFY(!f.setup()->BSendRaceValues->isVisibleTo(f.setup()));

    // Values replaced for one race are not offered once a race is opened again.
    f.form()->timer().sendTieTime(1.0);
    f.showTab("Entries");
    f.showTab("Setup");
    QVERIFY2(told->text().contains(QString::fromUtf8("Tie time 2.0 \u2192 1.0 mS")),
             qPrintable(told->text()));
    QVERIFY(f.setup()->BSendRaceValues->isVisibleTo(f.setup()));
    f.hk->session().OpenDataFiles(f.hk->session().RaceName());
    QVERIFY(told->text().isEmpty());
    QVERIFY(!f.setup()->BSendRaceValues->isVisibleTo(f.setup()));
}

#include "test_setup_timer.moc"
