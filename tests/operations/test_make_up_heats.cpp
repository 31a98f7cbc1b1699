#include "operations/GroupTablePortMemory.h"
#include "operations/HeatScheduler.h"
#include "operations/RaceHeat.h"
#include "operations/RaceRecalculation.h"
#include "operations/ReRacing.h"
#include "operations/SchedulingUi.h"
#include "reports/SpeedReport.h"
#include "support/RaceStoreSql.h"
#include "support/ReportPages.h"
#include "support/ResultBlock.h"
#include "support/StandingsFixture.h"
#include "timer/TimerLink.h"

#include <QtTest>
#include <algorithm>
#include <memory>

namespace {

using Button = Dialogs::Button;

constexpr int kRacers = 24;

// Car k in lane l: the lanes differ a little, the cars more.
double lapTime(int car, int lane)
{
    return 3.0 + 0.0137 * car + 0.0021 * lane;
}

// A six-lane race of 24 running racers (car 24 not competing) and one racer not running, with
// the heat link handed its result blocks directly.
struct DayRig : StandingsFixture
{
    RaceRecalculation recalc{*session};
    ReRacing reRacing{recalc};
    std::unique_ptr<GroupTablePortMemory> memory;
    std::unique_ptr<TimerLink> timer;
    std::unique_ptr<RaceHeat> heat;

    DayRig()
    {
        session->settings().LanesUsedMask = 63;
        session->settings().EndTime = 7;
        session->settings().TieTime = 1.0;
        session->StoreUserSettings();
        memory = std::make_unique<GroupTablePortMemory>(dir.path());
        timer = std::make_unique<TimerLink>(dialogs, *memory);
        heat = std::make_unique<RaceHeat>(*session, *timer);
        for (int car = 1; car <= kRacers; ++car)
            addRacer(QString("%1|%2Racer|L%1|1|T%3").arg(car).arg(car == kRacers ? "." : "").arg(car % 3));
        addRacer("99|Idle|Racer|0|T1");
    }

    HeatScheduler::Outcome createRaceOrder()
    {
        SchedulingUi ui;
        HeatScheduler scheduler(*session, ui, [this] { recalc.rebuild(); });
        return scheduler.CreateHeatOrder(true);
    }

    // Every scheduled heat run and accepted, every car finishing.
    void runScheduledHeats()
    {
        for (int guard = 0; heat->nextHeat() > 0; ++guard) {
            QVERIFY2(guard < 100, "the heats never end");
            const RaceHeat::Lineup& lineup = heat->loadLineup();
            std::vector<std::pair<double, int>> finishes;
            for (const RacerRow& r : lineup.racers)
                finishes.emplace_back(lapTime(*r.CAR_NUM, *r.LANE), *r.LANE);
            std::sort(finishes.begin(), finishes.end());
            QStringList block;
            for (const auto& [time, lane] : finishes)
                block << QString("%1:%2").arg(lane).arg(time, 0, 'f', 4);
            timer->TimerReply() = resultBlock(block);
            heat->showResults();
            heat->resultsShown();
            QCOMPARE(heat->accept(63).stored, int(lineup.racers.size()));
        }
    }

    QList<int> cars(const QString& sql)
    {
        QList<int> out;
        QSqlQuery q = RaceStoreSql::exec(store(), sql);
        while (q.next())
            out << q.value(0).toInt();
        return out;
    }
};

} // namespace

class TestMakeUpHeats : public QObject
{
    Q_OBJECT

private slots:
    // The cars counted behind once a lane is erased: the running cars that will still be behind once
    // the heats waiting for them are run. Racers as "car:lanes run[:flags]", flags s scheduled,
    // x not running, n NOT_ASSIGNED empty.
    void laneErasedMessage_data()
    {
        QTest::addColumn<QString>("racers");
        QTest::addColumn<int>("lane");
        QTest::addColumn<int>("deleted");
        QTest::addColumn<int>("behind");

        QTest::newRow("every car loses one") << "1:12 2:21 3:23" << 2 << 3 << 0;
        QTest::newRow("one car behind") << "1:12 2:13 3:31" << 2 << 1 << 1;
        QTest::newRow("several behind") << "1:12 2:23 3:31 4:14" << 1 << 3 << 3;
        // Cars 3 and 4 wait for their second heat: they are not behind, car 5 is.
        QTest::newRow("cars waiting in a heat are not behind") << "1:12 2:21 3:1:s 4:4:s 5:53" << 3 << 1 << 1;
        // Neither a racer not running nor one outside the schedule's reach counts.
        QTest::newRow("racers that are never scheduled") << "1:12 2:21 3:2:x 4:2:n" << 2 << 4 << 0;
    }

    void laneErasedMessage()
    {
        QFETCH(QString, racers);
        QFETCH(int, lane);
        QFETCH(int, deleted);
        QFETCH(int, behind);

        StandingsFixture f;
        f.session->settings().LanesUsedMask = 63;
        RaceRecalculation recalc(*f.session);
        ReRacing reRacing(recalc);
        for (const QString& item : racers.split(' ')) {
            const QStringList p = item.split(':');
            const QString flags = p.value(2);
            f.addRacer(QString("%1|R%1|L|%2").arg(p[0], flags.contains('x') ? "0" : "1"));
            for (const QChar l : p[1])
                f.addHeat(QString("%1|%2|3.5").arg(p[0]).arg(l));
            if (flags.contains('s'))
                RaceStoreSql::exec(f.store(),
                                   "UPDATE Racers SET HEAT = 1, LANE = 6, NOT_ASSIGNED = 0 WHERE CAR_NUM = ?",
                                   {p[0]});
            if (flags.contains('n'))
                RaceStoreSql::exec(f.store(), "UPDATE Racers SET NOT_ASSIGNED = NULL WHERE CAR_NUM = ?",
                                   {p[0]});
        }
        recalc.rebuild();
        const ReRacing::LaneRemoval removal = reRacing.removeLane(lane);
        QVERIFY(removal.refusal == ReRacing::LaneRefusal::None);
        QCOMPARE(removal.deleted, deleted);
        QCOMPARE(removal.behind, behind);
    }

    // A lane turns out faulty after some periods and its results are erased: the cars that lost a
    // heat run make-up heats first, then everybody runs together again, and every running
    // competing racer ends with a place on the speed report.
    void faultyLaneErased_data()
    {
        QTest::addColumn<int>("periods");
        QTest::addColumn<int>("lane");
        QTest::newRow("lane 6 after period 2") << 2 << 6;
        QTest::newRow("lane 1 after period 1") << 1 << 1;
        QTest::newRow("lane 3 after period 3") << 3 << 3;
    }

    void faultyLaneErased()
    {
        QFETCH(int, periods);
        QFETCH(int, lane);

        DayRig day;
        for (int period = 1; period <= periods; ++period) {
            QCOMPARE(day.createRaceOrder().period, period);
            day.runScheduledHeats();
        }
        const int times =
            RaceStoreSql::scalar(day.store(), "SELECT count(*) FROM Heats WHERE LANE = ?", {lane}).toInt();
        const QList<int> losers = day.cars(
            QString("SELECT DISTINCT CAR_NUM FROM Heats WHERE LANE = %1 ORDER BY CAR_NUM").arg(lane));
        QVERIFY(!losers.isEmpty());

        const ReRacing::LaneRemoval removal = day.reRacing.removeLane(lane);
        QVERIFY(removal.refusal == ReRacing::LaneRefusal::None);
        QCOMPARE(removal.deleted, times);
        QCOMPARE(removal.behind, int(losers.size()));

        // The make-up run: exactly the cars that lost a heat, each in a lane it has not run yet.
        auto out = day.createRaceOrder();
        QCOMPARE(out.period, periods);
        QCOMPARE(day.cars("SELECT CAR_NUM FROM Racers WHERE NOT_ASSIGNED = 0 ORDER BY CAR_NUM"), losers);
        for (const RacerRow& r : day.store().heatSchedule()) {
            QVERIFY(*r.LANE != lane);
            QCOMPARE(RaceStoreSql::scalar(day.store(),
                                          "SELECT count(*) FROM Heats WHERE CAR_NUM = ? AND LANE = ?",
                                          {*r.CAR_NUM, *r.LANE})
                         .toInt(),
                     0);
        }
        day.runScheduledHeats();

        // Level again: the next period takes every running car.
        out = day.createRaceOrder();
        QCOMPARE(out.period, periods + 1);
        QCOMPARE(out.placed, kRacers);
        day.runScheduledHeats();
        QCOMPARE(day.cars("SELECT DISTINCT HEATS_RUN FROM Racers WHERE RUNNING = 1"),
                 QList<int>{periods + 1});

        // Every running competing racer is placed, and the speed report lists each with its place.
        QCOMPARE(RaceStoreSql::scalar(day.store(),
                                      "SELECT count(*) FROM Racers WHERE RUNNING = 1 AND FIRST NOT LIKE '.%' "
                                      "AND COALESCE(PLACE, '') = ''")
                     .toInt(),
                 0);
        const ReportDocument speed = SpeedReport::build(day.store().detail(), 7, testCaptions());
        QStringList listed = partTexts(speed, "QRGroup1", "CAR_NUM");
        std::sort(listed.begin(), listed.end(),
                  [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
        QStringList competing;
        for (int car = 1; car < kRacers; ++car)
            competing << QString::number(car);
        QCOMPARE(listed, competing);
        QVERIFY(!partTexts(speed, "QRGroup1", "PLACE").contains(QString()));
    }
};

QTEST_GUILESS_MAIN(TestMakeUpHeats)
#include "test_make_up_heats.moc"
