/*
 * Drives a race session through a RaceFixture seeded from short racer strings and checks what
 * CaptionCalculate reports: the current set and period, the racer counters and menu flags, which
 * lane boxes may be edited, and the screen steps of a period-end announcement. Each data-driven
 * test has a _data function of rows and a body that sets the lane mask, seeds the fixture, calls
 * CaptionCalculate and compares both the returned RaceState and the fixture's progress. A
 * recording UI merges the scripted dialogs into its list of UI calls, so the test checks where
 * each notice falls among the screen changes.
 */
#include "racing/PeriodEndUi.h"
#include "support/RaceFixture.h"

#include <QtTest>

namespace {

// Records the announcement's screen steps, with the operator's messages in their place.
class RecordingPeriodEndUi : public PeriodEndUi
{
public:
    // Keeps a reference to the fixture's scripted dialogs, so it must not outlive them; because
    // m_seen starts at zero, any dialog shown before construction is recorded too.
    explicit RecordingPeriodEndUi(const ScriptedDialogs& dialogs) : m_dialogs(dialogs) {}

    void stopOnDeck() override { step("stopOnDeck"); }
    void beginSetEndDisplay() override { step("beginSetEndDisplay"); }
    void endSetEndDisplay() override { step("endSetEndDisplay"); }
    void showPeriodOver() override { step("showPeriodOver"); }
    void showReportsPage() override { step("showReportsPage"); }

    // Flushes the dialogs shown since the last UI call before returning, so a notice that follows
    // the final step still appears.
    QStringList steps()
    {
        sync();
        return m_steps;
    }

private:
    // Appends the kind of each dialog past index m_seen and advances m_seen, so each dialog is
    // recorded once and lands between the UI calls it was shown between.
    void sync()
    {
        for (; m_seen < m_dialogs.shown.size(); ++m_seen)
            m_steps << m_dialogs.shown[m_seen].kind;
    }
    void step(const QString& name)
    {
        sync();
        m_steps << name;
    }

    const ScriptedDialogs& m_dialogs;
    QStringList m_steps;
    // Number of entries of m_dialogs.shown already copied into m_steps.
    int m_seen = 0;
};

} // namespace

class TestRaceProgress : public QObject
{
    Q_OBJECT

private slots:
    // Racers are "car/average/lanes run" with flags: x not running, s scheduled, n NOT_ASSIGNED empty.
    void setAndPeriod_data()
    {
        QTest::addColumn<int>("lanes");
        QTest::addColumn<QString>("racers");
        QTest::addColumn<int>("set");
        QTest::addColumn<int>("period");

        QTest::newRow("no running racer") << 15 << "1/3.1/1x 2/3.2/12x" << 1 << 1;
        QTest::newRow("before racing") << 15 << "1/0/ 2/0/" << 1 << 1;
        QTest::newRow("first period scheduled") << 15 << "1/0/s 2/0/s" << 1 << 1;
        // With four lanes, five runs complete one set of four periods and start the next, so this
        // row expects set 2 period 1.
        QTest::newRow("fifth period scheduled, four lanes")
            << 15 << "1/3.1/12341 2/3.2/1234s 3/3.3/1234s" << 2 << 1;
        QTest::newRow("fourth period accepted, four lanes") << 15 << "1/3.1/1234 2/3.2/2341" << 1 << 4;
        // Mask 7 is three lanes, so three runs each end period 3 of set 1, and six runs in the
        // next row give set 2 period 3.
        QTest::newRow("three lanes, three heats each") << 7 << "1/3.1/123 2/3.2/231" << 1 << 3;
        QTest::newRow("three lanes, six heats each") << 7 << "1/3.1/123123 2/3.2/231231" << 2 << 3;
        QTest::newRow("late entry reads period 1") << 15 << "1/3.1/12 2/3.2/21 3/0/" << 1 << 1;
        QTest::newRow("scheduled racer before a faster free one") << 15 << "1/3.1/12 2/3.5/1s" << 1 << 2;
        // With a single lane each run completes a set, so three runs give set 3 period 1.
        QTest::newRow("one lane") << 1 << "1/3.1/111" << 3 << 1;
        // Mask 18 has the bits for lanes 2 and 5, two lanes in all, so three runs give set 2
        // period 1.
        QTest::newRow("lanes 2 and 5") << 18 << "1/3.1/252" << 2 << 1;
    }

    void setAndPeriod()
    {
        QFETCH(int, lanes);
        QFETCH(QString, racers);
        QFETCH(int, set);
        QFETCH(int, period);

        RaceFixture fx;
        fx.setLanes(lanes);
        fx.seed(racers);
        const RaceState v = fx.session->CaptionCalculate(fx.timer);
        QCOMPARE(fx.progress().CurrentSet, set);
        QCOMPARE(fx.progress().CurrentPeriod, period);
        // Lanes in use are the set bits of the mask: 15 gives 4, 7 gives 3 and 18 gives 2.
        QCOMPARE(fx.progress().LanesUsedCount, qPopulationCount(quint32(lanes)));
        QCOMPARE(v.set, set);
        QCOMPARE(v.period, period);
    }

    // With no lane in use the set and period stay where they were.
    void noLaneKeepsSetAndPeriod()
    {
        RaceFixture fx;
        fx.seed("1/3.1/12 2/3.2/21");
        fx.progress().CurrentSet = 3;
        fx.progress().CurrentPeriod = 2;
        fx.setLanes(64); // only a bit above lane 6
        const RaceState v = fx.session->CaptionCalculate(fx.timer);
        // With no usable lane the values forced above survive both in the progress and in the
        // returned state.
        QCOMPARE(fx.progress().LanesUsedCount, 0);
        QCOMPARE(fx.progress().CurrentSet, 3);
        QCOMPARE(fx.progress().CurrentPeriod, 2);
        QCOMPARE(v.set, 3);
        QCOMPARE(v.period, 2);
    }

    void counters_data()
    {
        QTest::addColumn<QString>("racers");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("scheduled");
        QTest::addColumn<QString>("raced");
        QTest::addColumn<QString>("heat"); // empty: left as it is
        QTest::addColumn<bool>("createRuns");
        QTest::addColumn<bool>("runHeat");
        QTest::addColumn<bool>("clearMenus");

        // The x racer is not running, so only two of the three count toward the total.
        QTest::newRow("new race") << "1/0/ 2/0/ 3/0/x"
                                  << "2"
                                  << "0"
                                  << "0"
                                  << "X" << true << false << false;
        QTest::newRow("first period scheduled") << "1/0/s 2/0/s"
                                                << "2"
                                                << "2"
                                                << "0"
                                                << "" << false << true << true;
        QTest::newRow("in a period") << "1/3.1/12 2/3.2/1s 3/3.3/1s 4/3.0/1x"
                                     << "3"
                                     << "2"
                                     << "1"
                                     << "" << false << true << true;
        QTest::newRow("between periods") << "1/3.1/1 2/3.2/1 3/3.3/1x"
                                         << "2"
                                         << "0"
                                         << "0"
                                         << "X" << true << false << true;
        // The n racer is a NOT_ASSIGNED entry without results, and the expected total of 1 leaves
        // it out.
        QTest::newRow("NOT_ASSIGNED empty counts nowhere") << "1/0/ 2/0/n"
                                                           << "1"
                                                           << "0"
                                                           << "0"
                                                           << "X" << true << false << false;
        QTest::newRow("no running racer") << "1/3.1/1x"
                                          << "0"
                                          << "0"
                                          << "0"
                                          << "X" << true << false << true;
    }

    // Counts are compared as text so rows can give them as strings; the heat column holds "X"
    // exactly when betweenPeriods is set.
    void counters()
    {
        QFETCH(QString, racers);
        QFETCH(QString, total);
        QFETCH(QString, scheduled);
        QFETCH(QString, raced);
        QFETCH(QString, heat);
        QFETCH(bool, createRuns);
        QFETCH(bool, runHeat);
        QFETCH(bool, clearMenus);

        RaceFixture fx;
        fx.setLanes(15);
        fx.seed(racers);
        const RaceState v = fx.session->CaptionCalculate(fx.timer);
        QCOMPARE(QString::number(v.totalRacers), total);
        QCOMPARE(QString::number(v.scheduled), scheduled);
        QCOMPARE(fx.progress().ScheduledCount, scheduled.toInt());
        QCOMPARE(QString::number(v.raced), raced);
        QCOMPARE(v.betweenPeriods ? QString("X") : QString(), heat);
        QCOMPARE(v.canCreateHeatOrder, createRuns);
        QCOMPARE(v.canRunHeat, runHeat);
        QCOMPARE(v.canClearHeats, clearMenus);
        // Every row expects the same caption and race name whatever racers were seeded.
        QCOMPARE(v.windowCaption, QString("Korvex II - Heatkeeper - Pinewood"));
        QCOMPARE(v.raceName, QString("Pinewood"));
    }

    void laneBoxes_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<int>("timerLanes");
        QTest::addColumn<QString>("racers");
        QTest::addColumn<QString>("enabled");

        QTest::newRow("connected, before racing") << true << 7 << "1/0/ 2/0/"
                                                  << "111000";
        QTest::newRow("connected, all six lanes") << true << 63 << "1/0/"
                                                  << "111111";
        QTest::newRow("connected, results exist") << true << 63 << "1/3.1/1 2/3.2/2"
                                                  << "000000";
        QTest::newRow("connected, period scheduled") << true << 63 << "1/0/s 2/0/s"
                                                     << "000000";
        QTest::newRow("not connected") << false << 63 << "1/0/ 2/0/"
                                       << "000000";
    }

    void laneBoxes()
    {
        QFETCH(bool, connected);
        QFETCH(int, timerLanes);
        QFETCH(QString, racers);
        QFETCH(QString, enabled);

        RaceFixture fx;
        fx.seed(racers);
        fx.timer.TimerConnected = connected;
        fx.timer.TimerLaneMask = timerLanes;
        const RaceState v = fx.session->CaptionCalculate(fx.timer);
        // The boxes of the timer's lanes are usable while the lanes may change.
        QString boxes;
        // Builds one character for each of lanes 1 to 6: '1' when lanes may change and bit k of
        // the timer mask is set, since & binds tighter than &&; mask 7 with changeable lanes gives
        // "111000".
        for (int k = 0; k < 6; ++k)
            boxes += v.lanesChangeable && (v.timerLaneMask >> k) & 1 ? '1' : '0';
        QCOMPARE(boxes, enabled);
        // lanesChangeable is inferred from the expected string, so an all-zero row also asserts
        // that lanes are locked.
        QCOMPARE(v.lanesChangeable, enabled != "000000");
        QCOMPARE(v.timerConnected, connected);
    }

    void announcePeriodEnd_data()
    {
        QTest::addColumn<int>("lanes");
        QTest::addColumn<QString>("racers");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("steps");

        // For an ordinary period end the notice comes after stopping the on-deck display and
        // before the period-over screen.
        const QStringList periodSteps = {"stopOnDeck", "notice", "showPeriodOver", "showReportsPage"};
        // A set end wraps the notice and the period-over screen in beginSetEndDisplay and
        // endSetEndDisplay.
        const QStringList setSteps = {"stopOnDeck",     "beginSetEndDisplay", "notice",
                                      "showPeriodOver", "endSetEndDisplay",   "showReportsPage"};
        QTest::newRow("end of period 1, four lanes")
            << 15 << "1/3.1/1 2/3.2/2" << int(RaceProgress::PeriodEnd::Period)
            << "               End of PERIOD 1\n\nPrint and Announce Results by Speed" << periodSteps;
        QTest::newRow("end of set 1, three lanes")
            << 7 << "1/3.1/123 2/3.2/231" << int(RaceProgress::PeriodEnd::Set)
            << "                         END OF SET 1\n\r\nALL CARS HAVE RUN IN ALL LANES EQUALLY.\n\n       "
               " THIS IS THE END OF MOST RACES."
            << setSteps;
        QTest::newRow("end of set 2, three lanes")
            << 7 << "1/3.1/123123 2/3.2/231231" << int(RaceProgress::PeriodEnd::Set)
            << "                         END OF SET 2\n\r\nALL CARS HAVE RUN IN ALL LANES EQUALLY.\n\n       "
               " THIS IS THE END OF MOST RACES."
            << setSteps;
        // With one lane every period completes a set, so two runs each announce set 2.
        QTest::newRow("one lane: every period ends a set")
            << 1 << "1/3.1/11 2/3.2/11" << int(RaceProgress::PeriodEnd::Set)
            << "                         END OF SET 2\n\r\nALL CARS HAVE RUN IN ALL LANES EQUALLY.\n\n       "
               " THIS IS THE END OF MOST RACES."
            << setSteps;
        // A racer still scheduled means the period is not over: None, no UI calls and no notice.
        QTest::newRow("heats of the period still to run")
            << 15 << "1/3.1/12 2/3.2/1s" << int(RaceProgress::PeriodEnd::None) << "" << QStringList{};
    }

    void announcePeriodEnd()
    {
        QFETCH(int, lanes);
        QFETCH(QString, racers);
        QFETCH(int, end);
        QFETCH(QString, message);
        QFETCH(QStringList, steps);

        RaceFixture fx;
        fx.setLanes(lanes);
        fx.seed(racers);
        // Set and period are computed first, as in the other tests, and the returned state is not
        // needed here.
        fx.session->CaptionCalculate(fx.timer);
        // Built after CaptionCalculate but with m_seen at zero, so it would also record any dialog
        // that call showed.
        RecordingPeriodEndUi ui(fx.dialogs);
        QCOMPARE(int(fx.progress().AnnouncePeriodEnd(fx.dialogs, ui)), end);
        QCOMPARE(ui.steps(), steps);
        // At most one notice is expected, and it carries the full message text.
        QCOMPARE(fx.dialogs.texts("notice"), message.isEmpty() ? QStringList{} : QStringList{message});
    }
};

QTEST_GUILESS_MAIN(TestRaceProgress)
#include "test_race_progress.moc"
