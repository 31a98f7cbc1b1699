#include "core/HkError.h"
#include "operations/HeatScheduler.h"
#include "operations/RaceRecalculation.h"
#include "operations/ReRacing.h"
#include "support/RaceFixture.h"
#include "support/RaceStoreSql.h"

#include <QtTest>
#include <algorithm>
#include <bit>

namespace {

// Car k always runs 3.0 + 0.1 k seconds, so speed order is car order.
double steadyTime(int car, int)
{
    return 3.0 + 0.1 * car;
}

QString heatSizes(const QString& schedule)
{
    QStringList sizes;
    for (const QString& heat : schedule.split(" | "))
        sizes << QString::number(heat.split(' ').size());
    return sizes.join('+');
}

} // namespace

class TestHeatScheduling : public QObject
{
    Q_OBJECT

    // One "Create Heat Order" with the timer connected and the stand-in recalculation.
    static HeatScheduler::Outcome createHeatOrder(RaceFixture& fx, RecordingUi& ui, int* repairs = nullptr)
    {
        HeatScheduler scheduler(*fx.session, ui, [&fx, repairs] {
            if (repairs)
                ++*repairs;
            fx.rebuildFigures();
        });
        return scheduler.CreateHeatOrder(true);
    }

    static HeatScheduler::Outcome createHeatOrder(RaceFixture& fx)
    {
        RecordingUi ui(fx);
        return createHeatOrder(fx, ui);
    }

private slots:
    // First period: every average 0 and no lane history, cars in order of entry.
    void firstPeriod_data()
    {
        QTest::addColumn<int>("lanes");
        QTest::addColumn<int>("cars");
        QTest::addColumn<QString>("sizes");
        QTest::addColumn<QString>("schedule");

        QTest::newRow("2 lanes, 3 cars") << 3 << 3 << "2+1"
                                         << "1@1 2@2 | 3@1";
        QTest::newRow("2 lanes, 5 cars") << 3 << 5 << "2+2+1"
                                         << "1@1 2@2 | 3@1 4@2 | 5@1";
        QTest::newRow("2 lanes, 6 cars") << 3 << 6 << "2+2+2"
                                         << "1@1 2@2 | 3@1 4@2 | 5@1 6@2";
        QTest::newRow("3 lanes, 4 cars") << 7 << 4 << "2+2"
                                         << "1@1 2@2 | 4@1 3@3";
        QTest::newRow("3 lanes, 5 cars") << 7 << 5 << "2+3"
                                         << "1@1 2@2 | 4@1 5@2 3@3";
        QTest::newRow("3 lanes, 7 cars") << 7 << 7 << "3+2+2"
                                         << "1@1 2@2 3@3 | 4@1 5@2 | 7@1 6@3";
        QTest::newRow("3 lanes, 10 cars") << 7 << 10 << "3+3+2+2"
                                          << "1@1 2@2 3@3 | 4@1 5@2 6@3 | 7@1 8@2 | 10@1 9@3";
        QTest::newRow("4 lanes, 5 cars") << 15 << 5 << "2+3"
                                         << "1@1 2@2 | 5@1 3@3 4@4";
        QTest::newRow("4 lanes, 6 cars") << 15 << 6 << "3+3"
                                         << "1@1 2@2 3@3 | 5@1 6@2 4@4";
        QTest::newRow("4 lanes, 7 cars") << 15 << 7 << "4+3"
                                         << "1@1 2@2 3@3 4@4 | 5@1 6@2 7@3";
        QTest::newRow("4 lanes, 9 cars") << 15 << 9 << "4+3+2"
                                         << "1@1 2@2 3@3 4@4 | 5@1 6@2 7@3 | 9@1 8@4";
        QTest::newRow("4 lanes, 13 cars") << 15 << 13 << "4+4+3+2"
                                          << "1@1 2@2 3@3 4@4 | 5@1 6@2 7@3 8@4 | 9@1 10@2 11@3 | 13@1 12@4";
        QTest::newRow("6 lanes, 7 cars") << 63 << 7 << "4+3"
                                         << "1@1 2@2 3@3 4@4 | 7@1 5@5 6@6";
        QTest::newRow("6 lanes, 9 cars") << 63 << 9 << "4+5"
                                         << "1@1 2@2 3@3 4@4 | 7@1 8@2 9@3 5@5 6@6";
        QTest::newRow("6 lanes, 10 cars") << 63 << 10 << "5+5"
                                          << "1@1 2@2 3@3 4@4 5@5 | 7@1 8@2 9@3 10@4 6@6";
        QTest::newRow("6 lanes, 11 cars") << 63 << 11 << "6+5"
                                          << "1@1 2@2 3@3 4@4 5@5 6@6 | 7@1 8@2 9@3 10@4 11@5";
        QTest::newRow("6 lanes, 13 cars") << 63 << 13 << "6+4+3"
                                          << "1@1 2@2 3@3 4@4 5@5 6@6 | 7@1 8@2 9@3 10@4 | 13@1 11@5 12@6";
        // Lanes 2, 3 and 5: the lanes out of use are passed over by the lane cursor.
        QTest::newRow("lanes 2, 3, 5, 4 cars") << 22 << 4 << "2+2"
                                               << "1@2 2@3 | 4@2 3@5";
    }

    void firstPeriod()
    {
        QFETCH(int, lanes);
        QFETCH(int, cars);
        QFETCH(QString, sizes);
        QFETCH(QString, schedule);

        RaceFixture fx;
        fx.setLanes(lanes);
        fx.addRacers(cars);
        RecordingUi ui(fx);
        const auto out = createHeatOrder(fx, ui);

        QCOMPARE(out.stop, HeatScheduler::Stop::Scheduled);
        QCOMPARE(out.period, 1);
        QCOMPARE(out.placed, cars);
        QCOMPARE(fx.schedule(), schedule);
        QCOMPARE(heatSizes(fx.schedule()), sizes);
        QCOMPARE(out.heats, sizes.count('+') + 1);
        QVERIFY(!out.repaired);
        QVERIFY(fx.dialogs.shown.isEmpty());
        QCOMPARE(ui.state.scheduled, cars);
        QCOMPARE(fx.progress().ScheduledCount, cars);
    }

    // Equal averages keep the order of entry, whatever the car numbers.
    void equalAveragesKeepOrderOfEntry()
    {
        RaceFixture fx;
        for (int car : {30, 10, 20, 5})
            fx.addRacer(car);
        createHeatOrder(fx);
        QCOMPARE(fx.schedule(), QString("30@1 10@2 20@3 5@4"));
    }

    // Eight cars on four lanes: the lane rotation over a set, and from the second period on
    // the heat of the best averages runs last.
    void eightCarsFourLanes()
    {
        RaceFixture fx;
        fx.setLanes(15);
        fx.addRacers(8);
        const QStringList expected = {
            "1@1 2@2 3@3 4@4 | 5@1 6@2 7@3 8@4",
            "8@1 5@2 6@3 7@4 | 4@1 1@2 2@3 3@4",
            "7@1 8@2 5@3 6@4 | 3@1 4@2 1@3 2@4",
            "6@1 7@2 8@3 5@4 | 2@1 3@2 4@3 1@4",
        };
        for (int period = 1; period <= 4; ++period) {
            const auto out = createHeatOrder(fx);
            QCOMPARE(out.period, period);
            QCOMPARE(out.heats, 2);
            QCOMPARE(fx.schedule(), expected[period - 1]);
            fx.acceptAll(steadyTime);
        }
        QVERIFY(fx.dialogs.texts("notice").isEmpty());

        // Every car has run every lane exactly once.
        QSqlQuery q = RaceStoreSql::exec(
            fx.store(), "SELECT CAR_NUM, group_concat(LANE) FROM "
                        "(SELECT CAR_NUM, LANE FROM Heats ORDER BY CAR_NUM, LANE) GROUP BY CAR_NUM");
        int cars = 0;
        while (q.next()) {
            QCOMPARE(q.value(1).toString(), QString("1,2,3,4"));
            ++cars;
        }
        QCOMPARE(cars, 8);

        // The fifth period starts the second set over from lane 1, and says so.
        const auto out = createHeatOrder(fx);
        QCOMPARE(out.period, 5);
        QVERIFY(out.newSetWarning);
        QCOMPARE(fx.dialogs.texts("notice"), QStringList{"WARNING: You are beginning another SET."});
        QCOMPARE(fx.schedule(), QString("5@1 6@2 7@3 8@4 | 1@1 2@2 3@3 4@4"));
    }

    // The new-set warning comes with periods 5 and 9 on four lanes, never on one lane.
    void newSetWarning_data()
    {
        QTest::addColumn<int>("lanes");
        QTest::addColumn<int>("cars");
        QTest::addColumn<QList<int>>("warnedPeriods");
        QTest::newRow("four lanes") << 15 << 5 << QList<int>{5, 9};
        QTest::newRow("one lane") << 1 << 3 << QList<int>{};
        QTest::newRow("three lanes") << 7 << 4 << QList<int>{4, 7, 10};
    }

    void newSetWarning()
    {
        QFETCH(int, lanes);
        QFETCH(int, cars);
        QFETCH(QList<int>, warnedPeriods);

        RaceFixture fx;
        fx.setLanes(lanes);
        fx.addRacers(cars);
        QList<int> warned;
        for (int period = 1; period <= 10; ++period) {
            fx.dialogs.clear();
            const auto out = createHeatOrder(fx);
            QCOMPARE(out.period, period);
            QCOMPARE(out.newSetWarning, !fx.dialogs.texts("notice").isEmpty());
            if (out.newSetWarning) {
                QCOMPARE(fx.dialogs.texts("notice"), QStringList{"WARNING: You are beginning another SET."});
                warned << period;
            }
            fx.acceptAll(steadyTime);
        }
        QCOMPARE(warned, warnedPeriods);
    }

    // One running car: lane 1, then the next lane in every period, starting over with a set.
    void oneRunningCar()
    {
        RaceFixture fx;
        fx.addRacer(7);
        fx.addRacer(8, false);
        QStringList lanes;
        for (int period = 1; period <= 7; ++period) {
            createHeatOrder(fx);
            lanes << fx.schedule();
            fx.acceptAll(steadyTime);
        }
        QCOMPARE(lanes.join(", "), QString("7@1, 7@2, 7@3, 7@4, 7@5, 7@6, 7@1"));
    }

    // Whole schedules from seeded racers and lane histories ("car/average/lanes run",
    // flags: n NOT_ASSIGNED empty).
    void seeded_data()
    {
        QTest::addColumn<int>("lanes");
        QTest::addColumn<QString>("racers");
        QTest::addColumn<int>("period");
        QTest::addColumn<bool>("repaired");
        QTest::addColumn<QString>("schedule");

        // D finds no lane beside A, B and C, so it ends up alone in heat 2 and the slowest
        // car of heat 1 in another lane (C) joins it; then the order is reversed.
        QTest::newRow("single car joined from the heat before")
            << 15 << "1/3.1/1 2/3.2/1 3/3.3/1 4/3.4/1" << 2 << false << "4@2 3@4 | 1@2 2@3";
        // Heat 1 holds only two cars, so it counts as short and the lone car stays alone.
        QTest::newRow("single car stays after a short heat")
            << 7 << "1/3.1/1 2/3.2/1 3/3.3/1" << 2 << false << "3@2 | 1@2 2@3";
        // The two fastest have run a heat more: the two behind them catch up first, each in a
        // lane it has not run yet.
        QTest::newRow("uneven heat counts")
            << 15 << "1/3.1/12 2/3.2/21 3/3.3/3 4/3.4/4" << 2 << true << "4@1 3@4";
        // Those behind are spread through the speed order; the ones ahead neither run nor
        // stop the count.
        QTest::newRow("cars behind spread through the speed order")
            << 15 << "1/3.1/1 2/3.2/21 3/3.3/3 4/3.4/43 5/3.5/2" << 2 << true << "1@2 5@3 3@4";
        // A late entry (no heats, average 0) is scheduled on its own.
        QTest::newRow("late entry") << 15 << "1/3.1/1 2/3.2/2 3/3.3/3 4/3.4/4 5/0/" << 1 << true << "5@1";
        // NOT_ASSIGNED empty: neither free nor scheduled, never placed.
        QTest::newRow("NOT_ASSIGNED empty") << 15 << "1/0/ 2/0/n 3/0/ 4/0/" << 1 << true << "1@1 3@2 4@3";
        // Car 1 ran lane 4 before the lanes in use became 1 and 2: its lanes of the set can
        // never be completed, so it starts a new set instead of waiting for ever.
        QTest::newRow("lanes outside the lanes in use")
            << 3 << "1/3.1/142 2/3.2/212" << 4 << false << "2@1 | 1@1";
        // Racers not running take no part.
        QTest::newRow("not running left out")
            << 15 << "1/3.1/1 9/2.5/2x 2/3.2/2 3/3.3/3 4/3.4/4" << 2 << false << "4@1 1@2 2@3 3@4";
    }

    void seeded()
    {
        QFETCH(int, lanes);
        QFETCH(QString, racers);
        QFETCH(int, period);
        QFETCH(bool, repaired);
        QFETCH(QString, schedule);

        RaceFixture fx;
        fx.setLanes(lanes);
        fx.seed(racers);
        int repairs = 0;
        RecordingUi ui(fx);
        const auto out = createHeatOrder(fx, ui, &repairs);
        QCOMPARE(out.period, period);
        QCOMPARE(out.repaired, repaired);
        QCOMPARE(repairs, repaired ? 1 : 0);
        QCOMPARE(fx.schedule(), schedule);
        // A racer with NOT_ASSIGNED empty keeps it.
        QCOMPARE(RaceStoreSql::scalar(fx.store(), "SELECT count(*) FROM Racers WHERE NOT_ASSIGNED IS NULL")
                     .toInt(),
                 racers.count('n'));
    }

    // Uneven heat counts, from a cleared lane or late entries, as a script of steps:
    // "R" schedules a period and runs it, "C<lane>" erases every result of the lane and takes it
    // out of use, "L<n>" enters n late racers. Each run names "P/N": the period and the cars
    // placed. Every run must place exactly the free cars with the fewest heats, never two in
    // one lane of a heat; the script ends on a finished set, when every car has run each lane
    // in use once.
    void makeUpHeats_data()
    {
        QTest::addColumn<int>("lanes");
        QTest::addColumn<int>("cars");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("runs");

        // Period 2 left every lane-6 car of both periods a heat behind.
        QTest::newRow("lane 6 cleared after period 2") << 63 << 24 << "R R C6 R R R R"
                                                       << "1/24 2/24 2/8 3/24 4/24 5/24";
        // The cars behind have no heats at all and come first in speed order anyway.
        QTest::newRow("lane 6 cleared after period 1") << 63 << 24 << "R C6 R R R R R"
                                                       << "1/24 1/4 2/24 3/24 4/24 5/24";
        QTest::newRow("lane 6 cleared after period 3") << 63 << 24 << "R R R C6 R R R"
                                                       << "1/24 2/24 3/24 3/12 4/24 5/24";
        QTest::newRow("lane 1 cleared after period 2") << 63 << 24 << "R R C1 R R R R"
                                                       << "1/24 2/24 2/8 3/24 4/24 5/24";
        // Down to two lanes with an odd number of cars: short heats and lone cars.
        QTest::newRow("two lanes left, odd counts") << 7 << 7 << "R R C3 R R R"
                                                    << "1/7 2/7 2/4 3/7 4/7";
        QTest::newRow("two lanes, odd counts, lane 2 cleared") << 7 << 9 << "R C2 R R R R"
                                                               << "1/9 1/3 2/9 3/9 4/9";
        // The late entries run on their own first, as always, then catch up and join in.
        QTest::newRow("late entries after period 1") << 15 << 8 << "R L3 R R R R"
                                                     << "1/8 1/3 2/11 3/11 4/11";
        QTest::newRow("late entries after period 3") << 15 << 8 << "R R R L3 R R R R"
                                                     << "1/8 2/8 3/8 1/3 2/3 3/3 4/11";
        QTest::newRow("late entries, then lane 4 cleared") << 15 << 6 << "R L2 R R C4 R R"
                                                           << "1/6 1/2 2/8 2/3 3/8";
    }

    void makeUpHeats()
    {
        QFETCH(int, lanes);
        QFETCH(int, cars);
        QFETCH(QString, script);
        QFETCH(QString, runs);

        RaceFixture fx;
        fx.setLanes(lanes);
        fx.addRacers(cars);
        int nextCar = cars + 1;
        QStringList ran;
        for (const QString& step : script.split(' ')) {
            if (step.startsWith('C')) {
                const int lane = step.mid(1).toInt();
                RaceStoreSql::exec(fx.store(), "DELETE FROM Heats WHERE LANE = ?", {lane});
                fx.setLanes(fx.session->settings().LanesUsedMask & ~(1 << (lane - 1)));
                fx.rebuildFigures();
                continue;
            }
            if (step.startsWith('L')) {
                for (int i = step.mid(1).toInt(); i > 0; --i)
                    fx.addRacer(nextCar++);
                continue;
            }
            // The free cars with the fewest heats, as the table holds them before the run.
            QSqlQuery q = RaceStoreSql::exec(
                fx.store(),
                "SELECT CAR_NUM FROM Racers WHERE RUNNING = 1 AND NOT_ASSIGNED = 1 AND HEATS_RUN = "
                "(SELECT min(HEATS_RUN) FROM Racers WHERE RUNNING = 1 AND NOT_ASSIGNED = 1) ORDER BY "
                "CAR_NUM");
            QList<int> behind;
            while (q.next())
                behind << q.value(0).toInt();

            const auto out = createHeatOrder(fx);
            ran << QString("%1/%2").arg(out.period).arg(out.placed);
            QList<int> placed;
            QSet<QString> heatLanes;
            for (const RacerRow& r : fx.store().heatSchedule()) {
                placed << *r.CAR_NUM;
                QVERIFY2(!heatLanes.contains(QString("%1/%2").arg(*r.HEAT).arg(*r.LANE)),
                         qPrintable(fx.schedule()));
                heatLanes << QString("%1/%2").arg(*r.HEAT).arg(*r.LANE);
                QVERIFY(fx.session->settings().LanesUsedMask & (1 << (*r.LANE - 1)));
            }
            std::sort(placed.begin(), placed.end());
            QCOMPARE(placed, behind);
            fx.acceptAll(steadyTime);
        }
        QCOMPARE(ran.join(' '), runs);

        // A finished set: every car has run each lane still in use exactly once since the
        // lanes last changed, whatever it lost or missed.
        const int mask = fx.session->settings().LanesUsedMask;
        const int inUse = std::popcount(static_cast<unsigned>(mask));
        QSqlQuery q = RaceStoreSql::exec(
            fx.store(), "SELECT r.CAR_NUM, r.HEATS_RUN, "
                        "(SELECT group_concat(LANE, '') FROM "
                        "(SELECT LANE FROM Heats h WHERE h.CAR_NUM = r.CAR_NUM ORDER BY RecordID)) "
                        "FROM Racers r ORDER BY r.CAR_NUM");
        int racers = 0;
        while (q.next()) {
            const QString lanesRun = q.value(2).toString();
            const QString lastSet = lanesRun.right(inUse);
            QStringList sorted;
            for (const QChar c : lastSet)
                sorted << c;
            sorted.sort();
            QStringList expected;
            for (int lane = 1; lane <= 6; ++lane)
                if (mask & (1 << (lane - 1)))
                    expected << QString::number(lane);
            QVERIFY2(sorted == expected,
                     qPrintable(QString("car %1 ran %2").arg(q.value(0).toInt()).arg(lanesRun)));
            QCOMPARE(q.value(1).toInt(), lanesRun.size());
            ++racers;
        }
        QCOMPARE(racers, nextCar - 1);
        // Level again: every car has run as many heats as the others.
        QCOMPARE(RaceStoreSql::scalar(fx.store(), "SELECT count(DISTINCT HEATS_RUN) FROM Racers").toInt(), 1);
    }

    // A result voided on the Re-Race page puts its car into an added heat at once; scheduling the
    // next period before that heat has run leaves the car where it waits, forms the new heats
    // after it, and gives the car its make-up heat once it is behind.
    void voidedResultBeforeItsAddedHeatRan()
    {
        RaceFixture fx;
        fx.setLanes(15);
        fx.addRacers(8);
        for (int period = 1; period <= 2; ++period) {
            createHeatOrder(fx);
            fx.acceptAll(steadyTime);
        }
        const int lane =
            RaceStoreSql::scalar(fx.store(), "SELECT LANE FROM Heats WHERE CAR_NUM = 3 ORDER BY RecordID")
                .toInt();
        RaceRecalculation recalc(*fx.session);
        ReRacing reRacing(recalc);
        QVERIFY(reRacing.begin());
        QCOMPARE(reRacing.reRace(3, lane), std::optional<int>(1));
        QCOMPARE(fx.store().racerByCar(3)->HEATS_RUN, 1);

        auto out = createHeatOrder(fx);
        QCOMPARE(out.period, 3);
        QCOMPARE(out.placed, 7);
        QStringList heats = fx.schedule().split(" | ");
        QCOMPARE(heats.value(0), QString("3@%1").arg(lane));
        QCOMPARE(heats.size(), 1 + out.heats);
        QCOMPARE(
            RaceStoreSql::scalar(fx.store(), "SELECT count(*) FROM Racers WHERE NOT_ASSIGNED = 0").toInt(),
            8);
        fx.acceptAll(steadyTime);

        // Car 3 has run its added heat and is now the only car a period behind.
        out = createHeatOrder(fx);
        QCOMPARE(out.period, 3);
        QCOMPARE(fx.schedule().section('@', 0, 0), QString("3"));
        QCOMPARE(out.placed, 1);
        fx.acceptAll(steadyTime);
        out = createHeatOrder(fx);
        QCOMPARE(out.period, 4);
        QCOMPARE(out.placed, 8);
        fx.acceptAll(steadyTime);

        // The set is whole for every car, car 3 included.
        QSqlQuery q = RaceStoreSql::exec(
            fx.store(), "SELECT CAR_NUM, group_concat(LANE, '') FROM "
                        "(SELECT CAR_NUM, LANE FROM Heats ORDER BY CAR_NUM, LANE) GROUP BY CAR_NUM");
        int cars = 0;
        while (q.next()) {
            QCOMPARE(q.value(1).toString(), QString("1234"));
            ++cars;
        }
        QCOMPARE(cars, 8);
    }

    // Figures behind the log: the recalculation runs and the cars found due afterwards are
    // scheduled, not the ones counted before it.
    void recalculationBeforeScheduling()
    {
        RaceFixture fx;
        fx.setLanes(15);
        fx.seed("1/3.1/1 2/3.2/2 3/3.3/3 4/3.4/4");
        RaceStoreSql::exec(fx.store(), "UPDATE Racers SET HEATS_RUN = 0, R_AVG = 0 WHERE CAR_NUM = 1");
        int repairs = 0;
        RecordingUi ui(fx);
        const auto out = createHeatOrder(fx, ui, &repairs);
        QCOMPARE(repairs, 1);
        QCOMPARE(out.period, 2);
        QCOMPARE(out.dueCount, 4);
        QCOMPARE(fx.schedule(), QString("4@1 1@2 2@3 3@4"));
    }

    // The lane boxes are read just before scheduling and decide the lanes used.
    void lanesTakenFromTheBoxes()
    {
        RaceFixture fx;
        fx.setLanes(63);
        fx.addRacers(3);
        RecordingUi ui(fx);
        ui.tickLanes(3);
        const auto out = createHeatOrder(fx, ui);
        QCOMPARE(fx.schedule(), QString("1@1 2@2 | 3@1"));
        QCOMPARE(out.heats, 2);
        QCOMPARE(fx.progress().LanesUsedCount, 2);
    }

    // What the screen is asked to do, in order, and the progress bar's range.
    void screenSteps_data()
    {
        QTest::addColumn<int>("periods");
        QTest::addColumn<bool>("scheduledBefore");
        QTest::addColumn<int>("progressMax");
        QTest::addColumn<int>("progressed");
        // First period: one step per car placed.
        QTest::newRow("first period") << 0 << false << 5 << 5;
        // Later periods: also one step per racer renumbered (here the five cars and racer 6,
        // who is not running but has an old heat number).
        QTest::newRow("second period") << 1 << true << 10 << 11;
    }

    void screenSteps()
    {
        QFETCH(int, periods);
        QFETCH(bool, scheduledBefore);
        QFETCH(int, progressMax);
        QFETCH(int, progressed);

        RaceFixture fx;
        fx.setLanes(15);
        fx.addRacers(5);
        fx.addRacer(6, false);
        RaceStoreSql::exec(fx.store(), "UPDATE Racers SET HEAT = 1, LANE = 2 WHERE CAR_NUM = 6");
        for (int i = 0; i < periods; ++i) {
            createHeatOrder(fx);
            fx.acceptAll(steadyTime);
        }
        QCOMPARE(fx.progress().PeriodScheduled, scheduledBefore);

        RecordingUi ui(fx);
        createHeatOrder(fx, ui);
        const QStringList expected = {
            "CountHowMany",
            "beginBusy cursor window",
            "schedulingStarted",
            "scheduleBusy",
            QString("progressStart %1").arg(progressMax),
            "progressHide",
            "recount",
            "endBusy cursor window",
            "previewSchedule",
            "scheduleOffered after a period",
            "showOnDeck 1",
            "showRacePage",
        };
        QCOMPARE(ui.calls, expected);
        QCOMPARE(ui.progressed, progressed);
        QVERIFY(fx.progress().PeriodScheduled);
        // The preview and the counters see the stored schedule.
        QCOMPARE(ui.previewed, fx.schedule());
        QCOMPARE(ui.state.scheduled, 5);
        QVERIFY(!ui.state.canCreateHeatOrder);
        QVERIFY(ui.state.canRunHeat);
        // Two heats formed: the old heat 1 of the racer not running reads 2 now.
        if (periods > 0)
            QCOMPARE(fx.store().racerByCar(6)->HEAT, std::optional<int>(2));
    }

    // The three preconditions: their message, and nothing changed.
    void preconditions_data()
    {
        QTest::addColumn<QString>("racers");
        QTest::addColumn<bool>("timer");
        QTest::addColumn<int>("stop");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("calls");

        QTest::newRow("no racers") << "" << true << int(HeatScheduler::Stop::NoRacers)
                                   << "There are no racers!" << QStringList{"CountHowMany"};
        QTest::newRow("none running")
            << "1/3.1/1x 2/3.2/2x" << true << int(HeatScheduler::Stop::NoneRunning)
            << "No Racers have been set as Running!\nUse Entries Screen to set cars Running."
            << QStringList{"CountHowMany", QString("showPage %1").arg(int(Page::Entries))};
        QTest::newRow("no timer")
            << "1/0/ 2/0/" << false << int(HeatScheduler::Stop::NoTimer)
            << "No lanes used information is available.\n You must connect Korvex II first."
            << QStringList{"CountHowMany"};
    }

    void preconditions()
    {
        QFETCH(QString, racers);
        QFETCH(bool, timer);
        QFETCH(int, stop);
        QFETCH(QString, message);
        QFETCH(QStringList, calls);

        RaceFixture fx;
        fx.seed(racers);
        const QString before = fx.snapshot();
        RecordingUi ui(fx);
        int repairs = 0;
        HeatScheduler scheduler(*fx.session, ui, [&repairs] { ++repairs; });
        const auto out = scheduler.CreateHeatOrder(timer);
        QCOMPARE(int(out.stop), stop);
        QCOMPARE(fx.dialogs.texts("notice"), QStringList{message});
        QCOMPARE(ui.calls, calls);
        QCOMPARE(repairs, 0);
        QCOMPARE(fx.snapshot(), before);
        QVERIFY(!fx.progress().PeriodScheduled);
    }

    // A failure while storing leaves the racers as they were, the recalculation's work
    // included, and the screen usable.
    void failureStoresNothing()
    {
        RaceFixture fx;
        fx.setLanes(15);
        fx.seed("1/3.1/1 2/3.2/2 3/3.3/3 4/3.4/4 5/3.5/1 6/3.6/2");
        RaceStoreSql::exec(fx.store(), "UPDATE Racers SET HEATS_RUN = 0, R_AVG = 0 WHERE CAR_NUM = 1");
        const QString before = fx.snapshot();
        RaceStoreSql::exec(fx.store(), "CREATE TEMP TRIGGER refuse_car_5 BEFORE UPDATE ON main.Racers "
                                       "WHEN NEW.CAR_NUM = 5 AND NEW.NOT_ASSIGNED = 0 "
                                       "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
        RecordingUi ui(fx);
        int repairs = 0;
        try {
            createHeatOrder(fx, ui, &repairs);
            QFAIL("scheduling reported success although the racers could not be stored");
        } catch (const HkError& e) {
            QVERIFY(e.message().contains("disk full"));
        }
        QCOMPARE(repairs, 1);
        RaceStoreSql::exec(fx.store(), "DROP TRIGGER refuse_car_5");
        QCOMPARE(fx.snapshot(), before);
        QVERIFY(!ui.calls.contains("showRacePage"));
        const QStringList tail = ui.calls.mid(ui.calls.indexOf("scheduleOffered"));
        QCOMPARE(tail, (QStringList{"scheduleOffered", "recount", "progressHide", "endBusy cursor window"}));
        QVERIFY(!fx.progress().PeriodScheduled);
        QCOMPARE(ui.state.scheduled, 0);
        QVERIFY(ui.state.canCreateHeatOrder);

        // Once the fault is gone the same period is scheduled in full.
        const auto out = createHeatOrder(fx);
        QCOMPARE(out.period, 2);
        QCOMPARE(out.placed, 6);
        QCOMPARE(fx.schedule(), QString("4@1 5@2 6@3 | 1@2 2@3 3@4"));
    }
};

QTEST_GUILESS_MAIN(TestHeatScheduling)
#include "test_heat_scheduling.moc"
