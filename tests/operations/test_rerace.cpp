/*
 * Tests re-racing one car in one lane and taking a lane out of use, on a four-lane race. ReRaceRig
 * builds a RaceRecalculation over the fixture's session and a ReRacing over that recalculation,
 * and makes port memory and a timer link in the data folder. Most tests seed racers and results
 * with addRefusalRace, call begin() before any re-race, and then check places, stored results,
 * counts, signals and files. Refusals and failures must leave files, the lane mask and signals
 * unchanged. Successful changes are checked against a twin race that never had the voided time, or
 * against the next period's schedule.
 */
#include "core/HkError.h"
#include "operations/GroupTablePortMemory.h"
#include "operations/HeatScheduler.h"
#include "operations/RaceHeat.h"
#include "operations/RaceRecalculation.h"
#include "operations/RaceSession.h"
#include "operations/ReRacing.h"
#include "operations/SchedulingUi.h"
#include "store/RaceSettings.h"
#include "support/RaceStoreSql.h"
#include "support/ResultBlock.h"
#include "support/StandingsFixture.h"
#include "timer/TimerLink.h"

#include <QDir>
#include <QMap>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

namespace {

// An open four-lane race with the re-race operations and a heat link that never reaches a port.
struct ReRaceRig : StandingsFixture
{
    // reRacing is built from recalc, so recalc must stay declared above it, because members are
    // initialized in declaration order.
    RaceRecalculation recalc{*session};
    ReRacing reRacing{recalc};
    // These are pointers because they are made in the constructor body, after the lane settings
    // are stored. timer is built from *memory and is declared after it, so it is destroyed first.
    std::unique_ptr<GroupTablePortMemory> memory;
    std::unique_ptr<TimerLink> timer;

    ReRaceRig()
    {
        // Bits 0 to 3 put lanes 1 to 4 in use. The mask is stored before the port memory and timer
        // link are created.
        session->settings().LanesUsedMask = 0b1111;
        session->StoreUserSettings();
        memory = std::make_unique<GroupTablePortMemory>(dir.path());
        timer = std::make_unique<TimerLink>(dialogs, *memory);
    }

    // "car|heat|lane": the racer waits in that heat and lane.
    void schedule(const QStringList& entries) { RaceStoreSql::seat(store(), entries); }

    // Recounts the race with empty lane facts. Tests read the scheduled count and whether a heat
    // order may be created.
    RaceState recount() { return session->CaptionCalculate(TimerLaneFacts{}); }

    // "heat/lane" of a scheduled racer, "free" otherwise.
    QString placeOf(int car)
    {
        // Dereferences without a check, so the car must exist. A missing NOT_ASSIGNED counts as
        // free, and a missing heat or lane shows as 0.
        const RacerRow r = *store().racerByCar(car);
        if (r.NOT_ASSIGNED.value_or(true))
            return "free";
        return QString("%1/%2").arg(r.HEAT.value_or(0)).arg(r.LANE.value_or(0));
    }

    // Lists "lane:time" for each stored result of the car, in the order heats() returns them, with
    // one decimal. For example, 3.27 in lane 3 shows as "3:3.3".
    QStringList heatsOf(int car)
    {
        QStringList out;
        for (const HeatRow& h : store().heats())
            if (h.CAR_NUM == car)
                out << QString("%1:%2").arg(h.LANE).arg(h.TIME, 0, 'f', 1);
        return out;
    }

    // Counts the results of every car in the lane, straight from the Heats table.
    int heatsInLane(int lane)
    {
        return RaceStoreSql::scalar(store(), "SELECT count(*) FROM Heats WHERE LANE = ?", {lane}).toInt();
    }

    // Every file of the data folder, byte for byte.
    QMap<QString, QByteArray> files()
    {
        // Only regular files are read and unreadable ones are left out. Comparing two snapshots
        // therefore catches any file written, added or removed.
        QMap<QString, QByteArray> out;
        for (const QFileInfo& info : QDir(dir.path()).entryInfoList(QDir::Files)) {
            QFile f(info.filePath());
            if (f.open(QIODevice::ReadOnly))
                out.insert(info.fileName(), f.readAll());
        }
        return out;
    }

    int storedLaneBits()
    {
        // Decodes row 5 of the race's group table with the session's settings. This gives the lane
        // bits as saved, not the in-memory mask.
        const GroupRow row = store().group().row(5);
        return SettingsCode::decode(row.G_NAME, row.G_NUM, session->settings()).laneBits;
    }
};

// The racers of the refusal cases: 12 ran lanes 3, 2 and 3 again; 15 lane 1; 17 lane 3; 20 is not
// running any more but ran lane 4; 40 has run nothing.
void addRefusalRace(ReRaceRig& f)
{
    // "20|Dee|Fox|0" puts car 20 in the race as not running.
    for (const QString r : {"12|Ann|Lee|1|Wolf|7", "15|Bob|Ray", "17|Cy|Orr", "20|Dee|Fox|0", "40|Eve|Kim"})
        f.addRacer(r);
    // Results are recorded in this order, so car 12's second lane 3 time (3.3) is its last result.
    for (const QString h : {"12|3|3.1", "12|2|3.2", "15|1|3.4", "17|3|3.5", "20|4|3.6", "12|3|3.3"})
        f.addHeat(h);
    // Rebuilds so that figures and counts reflect these results before any test acts.
    f.recalc.rebuild();
}

} // namespace

class TestReRace : public QObject
{
    Q_OBJECT

private slots:
    // Added heats are numbered after the last scheduled heat. Cars in different lanes share an
    // added heat, and a second car in the same lane opens the next one.
    void addedHeatsFollowTheSchedule()
    {
        ReRaceRig f;
        addRefusalRace(f);
        for (int car = 1; car <= 8; ++car)
            f.addRacer(QString("%1|R%1").arg(car));
        // Heats 1-4 of the period are waiting; car 15 has its place in heat 2.
        f.schedule({"1|1|1", "2|1|2", "3|2|1", "4|2|2", "15|2|3", "5|3|1", "6|3|2", "7|4|1", "8|4|2"});
        // Nine racers are seated across heats 1 to 4.
        QCOMPARE(f.recount().scheduled, 9);
        QVERIFY(f.reRacing.begin());
        // Heats 1 to 4 are taken, so the first added heat is 5.
        QCOMPARE(f.reRacing.NextReRaceHeat(), 5);

        // One visit: different lanes share the first added heat, the same lane takes the next.
        const struct
        {
            int car;
            int lane;
            int heat;
        } steps[] = {{12, 3, 5}, {15, 1, 5}, {17, 3, 6}};
        for (const auto& s : steps)
            QCOMPARE(f.reRacing.reRace(s.car, s.lane).value_or(0), s.heat);
        QCOMPARE(f.dialogs.shown.size(), 0);
        QCOMPARE(f.placeOf(12), QString("5/3"));
        QCOMPARE(f.placeOf(15), QString("5/1")); // its place in heat 2 is given up
        QCOMPARE(f.placeOf(17), QString("6/3"));
        // The earliest of the two lane 3 results went.
        QCOMPARE(f.heatsOf(12), (QStringList{"2:3.2", "3:3.3"}));
        QCOMPARE(f.heatsOf(15), QStringList{});
        // 9 seated plus cars 12 and 17 gives 11. Car 15 was already counted in heat 2.
        QCOMPARE(f.session->progress().ScheduledCount, 11); // the moved car is not counted twice
        QCOMPARE(f.recount().scheduled, 11);
    }

    // With nothing scheduled, a re-race fills heat 1, and no heat order can be created until that
    // heat is run.
    void addedHeatWithNothingScheduledRunsBeforeTheNextPeriod()
    {
        ReRaceRig f;
        addRefusalRace(f);
        QVERIFY(f.recount().canCreateHeatOrder);
        QVERIFY(f.reRacing.begin());
        QCOMPARE(f.reRacing.reRace(17, 3).value_or(0), 1);
        QVERIFY(!f.recount().canCreateHeatOrder);

        // "Run Heat" takes the added heat like any scheduled one.
        f.session->settings().EndTime = 7;
        // The lineup is loaded from the stored schedule, so it must show the single re-raced car.
        RaceHeat heat(*f.session, *f.timer);
        const RaceHeat::Lineup& lineup = heat.loadLineup();
        QCOMPARE(lineup.heat, 1);
        QCOMPARE(lineup.racers.size(), 1);
        QCOMPARE(*lineup.racers.front().CAR_NUM, 17);
        // Lane n is bit n-1, so 0b100 selects lane 3 alone.
        QCOMPARE(lineup.laneMask, 0b100);
        QVERIFY(!f.recount().canCreateHeatOrder);
        // The scripted timer reply gives lane 3 a time of 3.27, which heatsOf prints as 3.3.
        f.timer->TimerReply() = resultBlock({"3:3.27"});
        heat.showResults();
        // Accepting with the lineup's own mask stores exactly the one result.
        QCOMPARE(heat.accept(lineup.laneMask).stored, 1);
        QCOMPARE(f.heatsOf(17), QStringList{"3:3.3"});
        // Once its heat is run, the car is free again and a heat order may be created.
        QCOMPARE(f.placeOf(17), QString("free"));
        QVERIFY(f.recount().canCreateHeatOrder);
    }

    // Each row gives an operation, a car and a lane (0 means none given), the expected verdict for
    // car and lane, and for "remove" the expected lane refusal.
    void refusalsChangeNothing_data()
    {
        using E = ReRacing::Entry;
        using R = ReRacing::LaneRefusal;
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("car"); // 0: none given
        QTest::addColumn<int>("lane");
        QTest::addColumn<E>("carEntry");
        QTest::addColumn<E>("laneEntry");
        QTest::addColumn<R>("laneRefusal");

        QTest::newRow("no car") << "rerace" << 0 << 3 << E::Absent << E::Accepted << R::None;
        QTest::newRow("no lane") << "rerace" << 12 << 0 << E::Accepted << E::Absent << R::None;
        QTest::newRow("car without results") << "rerace" << 40 << 3 << E::NoHeats << E::Accepted << R::None;
        QTest::newRow("unknown car") << "rerace" << 99 << 3 << E::NoHeats << E::Accepted << R::None;
        // Lanes 5 and 7 appear in no stored result, so both are refused for having no results.
        QTest::newRow("lane without results") << "rerace" << 12 << 5 << E::Accepted << E::NoHeats << R::None;
        // Car 12 ran lanes 3 and 2 only, so lane 1 is refused for it.
        QTest::newRow("car not in that lane")
            << "rerace" << 12 << 1 << E::Accepted << E::NotInLane << R::None;
        // Car 20 has a lane 4 result but is no longer running, so the car is refused while the
        // lane passes.
        QTest::newRow("car not running") << "rerace" << 20 << 4 << E::NotRunning << E::Accepted << R::None;
        QTest::newRow("lane 7") << "rerace" << 12 << 7 << E::Accepted << E::NoHeats << R::None;
        // A refused car is not compared with the lane.
        QTest::newRow("both refused") << "rerace" << 40 << 6 << E::NoHeats << E::NoHeats << R::None;
        QTest::newRow("not running, other lane")
            << "rerace" << 20 << 3 << E::NotRunning << E::Accepted << R::None;

        // Lanes 0 and 7 are refused as not lanes at all. Lane 5 is refused for having no results.
        QTest::newRow("remove lane 7") << "remove" << 0 << 7 << E::Absent << E::Absent << R::NotALane;
        QTest::newRow("remove lane 0") << "remove" << 0 << 0 << E::Absent << E::Absent << R::NotALane;
        QTest::newRow("remove lane without results")
            << "remove" << 0 << 5 << E::Absent << E::Absent << R::NoHeats;
    }

    void refusalsChangeNothing()
    {
        QFETCH(QString, operation);
        QFETCH(int, car);
        QFETCH(int, lane);
        QFETCH(ReRacing::Entry, carEntry);
        QFETCH(ReRacing::Entry, laneEntry);
        QFETCH(ReRacing::LaneRefusal, laneRefusal);

        ReRaceRig f;
        addRefusalRace(f);
        QVERIFY(f.reRacing.begin());
        // The files, mask and both spies are captured before the call, so any write, lane change
        // or rebuild shows.
        const QMap<QString, QByteArray> before = f.files();
        const int mask = f.session->lanesUsedMask();
        QSignalSpy lanesTold(f.session.get(), &RaceSession::lanesUsedChanged);
        QSignalSpy rebuilt(&f.recalc, &RaceRecalculation::recalculated);

        if (operation == "rerace") {
            // Maps 0 to no value, which gives the "none given" rows.
            const auto given = [](int n) { return n > 0 ? std::optional<int>(n) : std::nullopt; };
            const ReRacing::Check check = f.reRacing.check(given(car), given(lane));
            QCOMPARE(check.car, carEntry);
            QCOMPARE(check.lane, laneEntry);
            QVERIFY(!check.valid());
            // A racer comes back only when the car itself was accepted.
            QCOMPARE(check.racer.has_value(), carEntry == ReRacing::Entry::Accepted);
            // reRace with the same refused input must return no heat.
            QVERIFY(!f.reRacing.reRace(car, lane));
        } else {
            QCOMPARE(f.reRacing.laneRemovalRefusal(lane), laneRefusal);
            const ReRacing::LaneRemoval removal = f.reRacing.removeLane(lane);
            QCOMPARE(removal.refusal, laneRefusal);
            QCOMPARE(removal.deleted, 0);
        }
        QCOMPARE(f.dialogs.shown.size(), 0);
        QCOMPARE(f.session->lanesUsedMask(), mask);
        QCOMPARE(lanesTold.count(), 0);
        QCOMPARE(rebuilt.count(), 0);
        QVERIFY(f.files() == before);
    }

    // A valid check names the racer and lists every result of the car in the order recorded.
    void validEntryNamesTheRacerAndItsResults()
    {
        ReRaceRig f;
        addRefusalRace(f);
        const ReRacing::Check check = f.reRacing.check(12, 3);
        QVERIFY(check.valid());
        QCOMPARE(f.dialogs.shown.size(), 0);
        QVERIFY(check.racer);
        QCOMPARE(check.racer->FIRST + " " + check.racer->LAST, QString("Ann Lee"));
        // In the order recorded: lane 3 again belongs to the later set.
        QStringList results;
        for (const ReRacing::LaneTime& r : check.results)
            results << QString("%1:%2").arg(r.lane).arg(r.time, 0, 'f', 1);
        QCOMPARE(results, (QStringList{"3:3.1", "2:3.2", "3:3.3"}));
        // A car refused names no racer and no results.
        const ReRacing::Check refused = f.reRacing.check(40, std::nullopt);
        // Car 40 has no results, so its check carries neither racer nor results.
        QVERIFY(!refused.racer && refused.results.isEmpty());
    }

    // With a racer but no stored result, begin() refuses and shows no dialog.
    void noResultsNothingToReRun()
    {
        ReRaceRig f;
        f.addRacer("12|Ann|Lee");
        QVERIFY(!f.reRacing.begin());
        QCOMPARE(f.dialogs.shown.size(), 0);
    }

    // The voided time leaves the figures at once: the same as a race that never had it.
    void voidedTimeLeavesTheFigures()
    {
        // Both races get the same racers and kept results. Only f also gets car 1's 5.0 in lane 2.
        const QStringList racers{"1|Al|A|1|Wolf", "2|Bo|B|1|Wolf", "3|Cy|C|1|Bear"};
        const QStringList kept{"1|1|3.0", "2|1|3.5", "2|2|3.6", "3|1|3.8", "3|2|3.9"};
        ReRaceRig f;
        ReRaceRig twin;
        for (const QString& r : racers) {
            f.addRacer(r);
            twin.addRacer(r);
        }
        for (const QString& h : kept) {
            f.addHeat(h);
            twin.addHeat(h);
        }
        // Before the re-race, car 1 averages (3.0 + 5.0) / 2 = 4.0 over 2 heats.
        f.addHeat("1|2|5.0");
        f.recalc.rebuild();
        twin.recalc.rebuild();
        QCOMPARE(f.racerFigures().value(0).section('|', 2, 3), QString("4.0000|2"));

        int pages = 0;
        connect(f.session.get(), &RaceSession::showPageRequested, this, [&pages] { ++pages; });
        QSignalSpy rebuilt(&f.recalc, &RaceRecalculation::recalculated);
        QVERIFY(f.reRacing.begin());
        // Nothing is scheduled, so the re-race goes into heat 1.
        QCOMPARE(f.reRacing.reRace(1, 2).value_or(0), 1);
        // With 5.0 voided, car 1 stands at 3.0 over 1 heat.
        QCOMPARE(f.racerFigures().value(0).section('|', 2, 3), QString("3.0000|1"));
        // Every exact figure must equal the twin's, which never held the 5.0.
        QCOMPARE(f.exactFigures(), twin.exactFigures());
        // Silently, and the page stays.
        QCOMPARE(f.dialogs.shown.size(), 0);
        QCOMPARE(pages, 0);
        // Exactly one rebuild, and no dialog or page change.
        QCOMPARE(rebuilt.count(), 1);
    }

    // Removing lane 2 deletes its 18 results and clears lane 2 in both the session mask and the
    // stored settings. It emits lanesUsedChanged once with the new mask and asks for the Setup
    // page.
    void removingALaneTakesItOutOfUse()
    {
        ReRaceRig f;
        // 18 cars have run a whole set on the four lanes.
        for (int car = 1; car <= 18; ++car) {
            f.addRacer(QString("%1|R%1|L|1|Wolf").arg(car));
            for (int lane = 1; lane <= 4; ++lane)
                f.addHeat(QString("%1|%2|%3").arg(car).arg(lane).arg(3.0 + car / 100.0 + lane / 10.0));
        }
        f.recalc.rebuild();
        QSignalSpy lanesTold(f.session.get(), &RaceSession::lanesUsedChanged);
        QList<Page> pages;
        connect(f.session.get(), &RaceSession::showPageRequested, this, [&](Page p) { pages << p; });

        const ReRacing::LaneRemoval removal = f.reRacing.removeLane(2);
        QCOMPARE(removal.refusal, ReRacing::LaneRefusal::None);
        QCOMPARE(removal.deleted, 18);
        QCOMPARE(f.dialogs.shown.size(), 0);
        QCOMPARE(f.heatsInLane(2), 0);
        // 0b1111 without lane 2's bit (0b10) leaves 0b1101.
        QCOMPARE(f.session->lanesUsedMask(), 0b1101);
        QCOMPARE(f.storedLaneBits(), 0b1101);
        QCOMPARE(lanesTold.count(), 1);
        QCOMPARE(lanesTold.at(0).at(0).toInt(), 0b1101);
        QVERIFY(pages == QList<Page>{Page::Setup});
        // Each car had 4 heats run. With lane 2 gone, 3 remain.
        QCOMPARE(f.racerFigures().value(0).section('|', 3, 3), QString("3"));

        // The next period is scheduled on lanes 1, 3 and 4 only.
        SchedulingUi ui;
        HeatScheduler scheduler(*f.session, ui, [&f] { f.recalc.rebuild(); });
        // The next period must schedule without stopping early, using only the lanes left in the
        // mask.
        QCOMPARE(scheduler.CreateHeatOrder(true).stop, HeatScheduler::Stop::Scheduled);
        QSet<int> lanes;
        for (const RacerRow& r : f.store().heatSchedule())
            lanes << *r.LANE;
        QCOMPARE(lanes, (QSet<int>{1, 3, 4}));
        // 18 schedule rows, as many as there are cars.
        QCOMPARE(int(f.store().heatSchedule().size()), 18);
    }

    // Only lane 2 is in use (0b10), so removing it is refused and its result stays.
    void theOnlyLaneInUseStays()
    {
        ReRaceRig f;
        f.session->settings().LanesUsedMask = 0b10;
        f.addRacer("12|Ann|Lee");
        f.addHeat("12|2|3.1");
        QCOMPARE(f.reRacing.removeLane(2).refusal, ReRacing::LaneRefusal::OnlyLane);
        QCOMPARE(f.heatsInLane(2), 1);
    }

    // A failure inside either change leaves the race as it was, lanes in use included.
    void failuresStoreNothing_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("re-race") << "rerace";
        QTest::newRow("remove lane") << "remove";
    }

    // A temporary trigger makes every insert into Teams abort, so both operations throw HkError
    // while the rebuild writes team rows. Results, the car's place, figures, the lane mask, the
    // stored bits, signals and notices must all be as before.
    void failuresStoreNothing()
    {
        QFETCH(QString, operation);
        ReRaceRig f;
        addRefusalRace(f);
        QVERIFY(f.reRacing.begin());
        const QStringList figures = f.exactFigures();
        const QString place = f.placeOf(12);
        const int storedBits = f.storedLaneBits();
        // The rebuild fails while it writes the team rows.
        RaceStoreSql::exec(f.store(), "CREATE TEMP TRIGGER failing BEFORE INSERT ON Teams "
                                      "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
        QSignalSpy lanesTold(f.session.get(), &RaceSession::lanesUsedChanged);
        if (operation == "rerace")
            QVERIFY_THROWS_EXCEPTION(HkError, f.reRacing.reRace(12, 3));
        else
            QVERIFY_THROWS_EXCEPTION(HkError, f.reRacing.removeLane(3));
        // The trigger is dropped once the call has thrown, so only the operation under test meets
        // it.
        RaceStoreSql::exec(f.store(), "DROP TRIGGER temp.failing");

        // All three of car 12's results remain, including both lane 3 times.
        QCOMPARE(f.heatsOf(12), (QStringList{"3:3.1", "2:3.2", "3:3.3"}));
        QCOMPARE(f.heatsInLane(3), 3);
        QCOMPARE(f.placeOf(12), place);
        QCOMPARE(f.exactFigures(), figures);
        QCOMPARE(f.session->lanesUsedMask(), 0b1111);
        QCOMPARE(f.storedLaneBits(), storedBits);
        QCOMPARE(lanesTold.count(), 0);
        QCOMPARE(f.dialogs.texts("notice"), QStringList{});
    }
};

// Runs every private slot under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestReRace)
#include "test_rerace.moc"
