/*
 * Drives the race application against the timer simulator through its own screens, then checks the
 * store with SQL and the speed report's contents. initTestCase builds one Rig for every test
 * function, routes dialogs to the rig's scripted dialogs, and has each previewed report appended
 * to m_reports instead of shown. laneErasedAfterPeriodTwoThenMadeUp runs two periods, erases lane
 * 6, runs the make-up heats and a third period. It sets m_raced only if it gets through all of
 * that, and speedReportPlacesEveryone skips unless it is set, so the second test depends on the
 * first having run before it.
 */
#include "app/HkApplication.h"
#include "operations/RaceHeat.h"
#include "screens/ReRaceScreen.h"
#include "screens/ReportsScreen.h"
#include "support/RaceRig.h"
#include "support/RaceStoreSql.h"
#include "support/ReportPages.h"

#include <QLineEdit>
#include <algorithm>

// A race day on the simulator in which lane 6 turns out faulty after the second period: its
// results are erased on the Re-Race tab, the cars that lost a heat run make-up heats, the third
// period takes everyone again, and the speed report places every running competing racer.

namespace {

using Button = Dialogs::Button;

// Also bounds the heat loops; the report check counts only cars 1 to 23 as competing.
constexpr int kRacers = 24; // car 24 runs but does not compete

// Sorting lets lists from SQL queries and schedules be compared whatever order they come in.
QList<int> sortedCars(QList<int> cars)
{
    std::sort(cars.begin(), cars.end());
    return cars;
}

} // namespace

class TestLaneRemovedDay : public QObject
{
    Q_OBJECT

    std::unique_ptr<Rig> m_rig;
    // Filled by the viewer installed in initTestCase, one entry per report previewed.
    QList<ReportDocument> m_reports;
    // Set only at the end of a fully passing race, so the report test never reads a half-run day.
    bool m_raced = false;

    RaceSession& session() { return m_rig->hk->session(); }
    RaceScreen* race() { return m_rig->race; }

    // One entry per schedule row, so a car scheduled twice appears twice.
    QList<int> scheduledCars()
    {
        QList<int> out;
        for (const RacerRow& r : session().store().heatSchedule())
            out << *r.CAR_NUM;
        return sortedCars(out);
    }

    // "Create Race Order", then every heat run on the simulator and accepted.
    void runPeriod()
    {
        m_rig->form->Z->setCurrentWidget(race());
        QVERIFY(race()->btCreateRuns->isEnabled());
        race()->btCreateRuns->click();
        QVERIFY(session().progress().ScheduledCount > 0);
        // The guard makes a period that never empties fail instead of hanging; each pass runs and
        // accepts one heat.
        for (int guard = 0; session().progress().ScheduledCount > 0; ++guard) {
            QVERIFY2(guard < kRacers, "the period never ends");
            QVERIFY(race()->btRunHeat->isEnabled());
            race()->btRunHeat->click();
            // The simulator's results can take a while, so this waits up to 10 s for them.
            QTRY_COMPARE_WITH_TIMEOUT(race()->heat().state(), RaceHeat::State::ResultsShown, 10000);
            race()->btAccept->click();
            QCOMPARE(race()->heat().state(), RaceHeat::State::Ready);
        }
        // Any critical dialog raised during the period fails the test.
        QCOMPARE(m_rig->dialogs.texts("critical"), QStringList());
    }

private slots:
    void initTestCase()
    {
        if (!haveSim())
            QSKIP("korvex-sim needs pseudo-terminals");
        m_rig = std::make_unique<Rig>(true, QStringList{"--seed", "11", "--delay", "20"});
        QVERIFY(m_rig->form);
        QVERIFY(m_rig->form->timer().TimerConnected());
        static_cast<HkApplication*>(qApp)->setDialogs(&m_rig->dialogs);
        ReportPreview::setViewer(
            [this](const ScreenContext&, const ReportDocument& d, ReportFormat) { m_reports << d; });
        // 63 is binary 111111, so all six lanes are in use before lane 6 is removed.
        session().settings().LanesUsedMask = 63;
        m_rig->addRacers(kRacers, true);
        // The '.Guest' first name is what keeps car 24 from competing.
        RaceStoreSql::exec(session().store(), "UPDATE Racers SET FIRST = '.Guest' WHERE CAR_NUM = ?",
                           {kRacers});
        m_rig->addRacers(1, false, 99);
    }

    void cleanupTestCase()
    {
        static_cast<HkApplication*>(qApp)->setDialogs(nullptr);
        m_rig.reset();
    }

    void laneErasedAfterPeriodTwoThenMadeUp()
    {
        for (int period = 1; period <= 2; ++period) {
            runPeriod();
            // A failed QVERIFY only returns from runPeriod, so the failure has to be checked here.
            if (QTest::currentTestFailed())
                return;
        }
        RaceStore& store = session().store();
        // After two full periods every running car has the same HEATS_RUN.
        QCOMPARE(RaceStoreSql::scalar(store, "SELECT count(DISTINCT HEATS_RUN) FROM Racers WHERE RUNNING = 1")
                     .toInt(),
                 1);
        QList<int> losers;
        // The losers are the cars that have a time stored in lane 6.
        QSqlQuery q = RaceStoreSql::exec(store, "SELECT DISTINCT CAR_NUM FROM Heats WHERE LANE = 6");
        while (q.next())
            losers << q.value(0).toInt();
        losers = sortedCars(losers);
        // Counted before the erase so the notice text can be matched exactly.
        const int times = RaceStoreSql::scalar(store, "SELECT count(*) FROM Heats WHERE LANE = 6").toInt();
        QVERIFY(!losers.isEmpty());

        // Lane 6 erased on the Re-Race tab.
        ReRaceScreen* r = m_rig->form->ReRace;
        m_rig->form->Z->setCurrentWidget(r);
        m_rig->dialogs.clear();
        r->eLaneRemove->setText("6");
        // The queued Yes answers the confirmation asked before the results are cleared.
        m_rig->dialogs.answer(Button::Yes);
        r->bRRClearResult->click();
        QCOMPARE(
            m_rig->dialogs.texts("notice"),
            QStringList{QString("%1 Times in Lane 6 were deleted.\n%2 cars now have fewer heats than the "
                                "others; the next \"Create Race Order\" gives them make-up heats first.")
                            .arg(times)
                            .arg(losers.size())});
        // Lane 6's bit (32) is cleared: 63 - 32 = 31.
        QCOMPARE(session().lanesUsedMask(), 31);

        // The make-up heats: only the cars that lost one, never in lane 6.
        m_rig->form->Z->setCurrentWidget(race());
        race()->btCreateRuns->click();
        // Only the cars that lost a lane-6 run are scheduled for make-up heats.
        QCOMPARE(scheduledCars(), losers);
        for (const RacerRow& s : store.heatSchedule())
            QVERIFY(*s.LANE <= 5);
        m_rig->form->Z->setCurrentWidget(race());
        for (int guard = 0; session().progress().ScheduledCount > 0; ++guard) {
            QVERIFY(guard < kRacers);
            race()->btRunHeat->click();
            QTRY_COMPARE_WITH_TIMEOUT(race()->heat().state(), RaceHeat::State::ResultsShown, 10000);
            race()->btAccept->click();
        }
        // The make-up heats bring every running car back to an equal heat count.
        QCOMPARE(RaceStoreSql::scalar(store, "SELECT count(DISTINCT HEATS_RUN) FROM Racers WHERE RUNNING = 1")
                     .toInt(),
                 1);

        // Period 3 takes every running car again.
        runPeriod();
        // The query gives a "min/max" string; "3/3" means every running car has exactly three
        // heats.
        QCOMPARE(RaceStoreSql::scalar(
                     store, "SELECT min(HEATS_RUN) || '/' || max(HEATS_RUN) FROM Racers WHERE RUNNING = 1")
                     .toString(),
                 QString("3/3"));
        QCOMPARE(RaceStoreSql::scalar(store, "SELECT count(*) FROM Heats WHERE LANE = 6").toInt(), 0);
        m_raced = true;
    }

    // The speed report lists every running competing racer, each with a place.
    void speedReportPlacesEveryone()
    {
        if (!m_raced)
            QSKIP("the race did not run");
        m_reports.clear();
        m_rig->form->Z->setCurrentWidget(m_rig->form->Reports);
        m_rig->form->Reports->RepSpeed->click();
        QCOMPARE(m_reports.size(), 1);
        QStringList listed = partTexts(m_reports[0], "QRGroup1", "CAR_NUM");
        std::sort(listed.begin(), listed.end(),
                  [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
        QStringList competing;
        // Stops before kRacers so that car 24, which does not compete, is left out.
        for (int car = 1; car < kRacers; ++car)
            competing << QString::number(car);
        QCOMPARE(listed, competing);
        const QStringList places = partTexts(m_reports[0], "QRGroup1", "PLACE");
        QCOMPARE(places.size(), competing.size());
        // An empty string would mean a listed racer got no place.
        QVERIFY(!places.contains(QString()));
    }
};

int main(int argc, char** argv)
{
    HkApplication app(argc, argv);
    TestLaneRemovedDay test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_lane_removed_day.moc"
