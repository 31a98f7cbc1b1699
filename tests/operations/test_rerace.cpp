#include "core/HkError.h"
#include "operations/GroupTablePortMemory.h"
#include "operations/HeatScheduler.h"
#include "operations/RaceHeat.h"
#include "operations/RaceRecalculation.h"
#include "operations/RaceSession.h"
#include "operations/ReRacing.h"
#include "operations/SchedulingUi.h"
#include "store/RaceSettings.h"
#include "support/ResultBlock.h"
#include "support/StandingsFixture.h"
#include "timer/TimerLink.h"

#include <QDir>
#include <QMap>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

namespace {

using Button = Dialogs::Button;

// An open four-lane race with the re-race operations and a heat link that never reaches a port.
struct ReRaceRig : StandingsFixture
{
    RaceRecalculation recalc{*session};
    ReRacing reRacing{recalc};
    std::unique_ptr<GroupTablePortMemory> memory;
    std::unique_ptr<TimerLink> timer;

    ReRaceRig()
    {
        session->settings().LanesUsedMask = 0b1111;
        session->StoreUserSettings();
        memory = std::make_unique<GroupTablePortMemory>(dir.path());
        timer = std::make_unique<TimerLink>(dialogs, *memory);
    }

    // "car|heat|lane": the racer waits in that heat and lane.
    void schedule(const QStringList& entries)
    {
        for (const QString& s : entries) {
            const QStringList p = s.split('|');
            store().exec("UPDATE Racers SET HEAT = ?, LANE = ?, NOT_ASSIGNED = 0 WHERE CAR_NUM = ?",
                         {p[1].toInt(), p[2].toInt(), p[0].toInt()});
        }
    }

    RaceState recount() { return session->CaptionCalculate(TimerLaneFacts{}); }

    // "heat/lane" of a scheduled racer, "free" otherwise.
    QString placeOf(int car)
    {
        const RacerRow r = *store().racerByCar(car);
        if (r.NOT_ASSIGNED.value_or(true))
            return "free";
        return QString("%1/%2").arg(r.HEAT.value_or(0)).arg(r.LANE.value_or(0));
    }

    QStringList heatsOf(int car)
    {
        QStringList out;
        for (const HeatRow& h : store().heats())
            if (h.CAR_NUM == car)
                out << QString("%1:%2").arg(h.LANE).arg(h.TIME, 0, 'f', 1);
        return out;
    }

    int heatsInLane(int lane)
    {
        return store().scalar("SELECT count(*) FROM Heats WHERE LANE = ?", {lane}).toInt();
    }

    // Every file of the data folder, byte for byte.
    QMap<QString, QByteArray> files()
    {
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
        const GroupRow row = store().group().row(5);
        return SettingsCode::decode(row.G_NAME, row.G_NUM, session->settings()).laneBits;
    }
};

// The racers of the refusal cases: 12 ran lanes 3, 2 and 3 again; 15 lane 1; 17 lane 3; 20 is not
// running any more but ran lane 4; 40 has run nothing.
void addRefusalRace(ReRaceRig& f)
{
    for (const QString r : {"12|Ann|Lee|1|Wolf|7", "15|Bob|Ray", "17|Cy|Orr", "20|Dee|Fox|0", "40|Eve|Kim"})
        f.addRacer(r);
    for (const QString h : {"12|3|3.1", "12|2|3.2", "15|1|3.4", "17|3|3.5", "20|4|3.6", "12|3|3.3"})
        f.addHeat(h);
    f.recalc.rebuild();
}

} // namespace

class TestReRace : public QObject
{
    Q_OBJECT

private slots:
    void addedHeatsFollowTheSchedule()
    {
        ReRaceRig f;
        addRefusalRace(f);
        for (int car = 1; car <= 8; ++car)
            f.addRacer(QString("%1|R%1").arg(car));
        // Heats 1-4 of the period are waiting; car 15 has its place in heat 2.
        f.schedule({"1|1|1", "2|1|2", "3|2|1", "4|2|2", "15|2|3", "5|3|1", "6|3|2", "7|4|1", "8|4|2"});
        QCOMPARE(f.recount().scheduled, 9);
        QVERIFY(f.reRacing.ReRaceShow());
        QCOMPARE(f.reRacing.NextReRaceHeat(), 5);

        // One visit: different lanes share the first added heat, the same lane takes the next.
        const struct
        {
            const char* car;
            const char* lane;
            int heat;
        } steps[] = {{"12", "3", 5}, {"15", "1", 5}, {" 17 ", "3", 6}};
        for (const auto& s : steps) {
            f.dialogs.clear();
            f.dialogs.answer(Button::Yes);
            QCOMPARE(f.reRacing.reRace(s.car, s.lane).value_or(0), s.heat);
            QCOMPARE(f.dialogs.texts("confirm"), QStringList{"Confirm erase previous results."});
            QVERIFY(f.dialogs.buttonSets.value(0) == (QList<Button>{Button::Yes, Button::No}));
            QVERIFY(f.dialogs.defaultButtons.value(0) == Button::No);
            QCOMPARE(f.dialogs.texts("notice"), QStringList{QString("Added Heat %1 for Car %2 in Lane %3.")
                                                                .arg(s.heat)
                                                                .arg(QString(s.car).trimmed(), s.lane)});
        }
        QCOMPARE(f.placeOf(12), QString("5/3"));
        QCOMPARE(f.placeOf(15), QString("5/1")); // its place in heat 2 is given up
        QCOMPARE(f.placeOf(17), QString("6/3"));
        // The earliest of the two lane 3 results went.
        QCOMPARE(f.heatsOf(12), (QStringList{"2:3.2", "3:3.3"}));
        QCOMPARE(f.heatsOf(15), QStringList{});
        QCOMPARE(f.session->progress().ScheduledCount, 11); // the moved car is not counted twice
        QCOMPARE(f.recount().scheduled, 11);
    }

    void addedHeatWithNothingScheduledRunsBeforeTheNextPeriod()
    {
        ReRaceRig f;
        addRefusalRace(f);
        QVERIFY(f.recount().canCreateHeatOrder);
        QVERIFY(f.reRacing.ReRaceShow());
        f.dialogs.answer(Button::Yes);
        QCOMPARE(f.reRacing.reRace("17", "3").value_or(0), 1);
        QCOMPARE(f.dialogs.texts("notice").value(0), QString("Added Heat 1 for Car 17 in Lane 3."));
        QVERIFY(!f.recount().canCreateHeatOrder);

        // "Run Heat" takes the added heat like any scheduled one.
        f.session->settings().EndTime = 7;
        RaceHeat heat(*f.session, *f.timer);
        const RaceHeat::Lineup& lineup = heat.loadLineup();
        QCOMPARE(lineup.heat, 1);
        QCOMPARE(lineup.racers.size(), 1);
        QCOMPARE(*lineup.racers.front().CAR_NUM, 17);
        QCOMPARE(lineup.laneMask, 0b100);
        QVERIFY(!f.recount().canCreateHeatOrder);
        f.timer->TimerReply() = resultBlock({"3:3.27"});
        heat.showResults();
        QCOMPARE(heat.accept(lineup.laneMask).stored, 1);
        QCOMPARE(f.heatsOf(17), QStringList{"3:3.3"});
        QCOMPARE(f.placeOf(17), QString("free"));
        QVERIFY(f.recount().canCreateHeatOrder);
    }

    void refusalsChangeNothing_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("car");
        QTest::addColumn<QString>("lane");
        QTest::addColumn<bool>("declined");
        QTest::addColumn<QStringList>("notices");
        QTest::addColumn<bool>("emptyCar");
        QTest::addColumn<bool>("emptyLane");

        const QString must = "Must have a valid Car and Lane to proceed.";
        const QString range = " is not a lane: enter one digit from 1 to 6.";
        QTest::newRow("empty car") << "rerace"
                                   << "  "
                                   << "3" << false << QStringList{must} << false << false;
        QTest::newRow("empty lane") << "rerace"
                                    << "12"
                                    << "" << false << QStringList{must} << false << false;
        QTest::newRow("car without results")
            << "rerace"
            << "40"
            << "3" << false << QStringList{"Car 40 has not run any heats.", must} << true << false;
        QTest::newRow("unknown car") << "rerace"
                                     << "99"
                                     << "3" << false << QStringList{"Car 99 has not run any heats.", must}
                                     << true << false;
        QTest::newRow("lane without results")
            << "rerace"
            << "12"
            << "5" << false << QStringList{"Lane 5 has not had any heats.", must} << false << true;
        QTest::newRow("car not in that lane")
            << "rerace"
            << "12"
            << "1" << false << QStringList{"Car 12 has not run in Lane 1.", must} << false << true;
        QTest::newRow("car not running")
            << "rerace"
            << "20"
            << "4" << false << QStringList{"Car 20 is not running. Only a running car can be re-raced.", must}
            << true << false;
        QTest::newRow("lane 7") << "rerace"
                                << "12"
                                << "7" << false << QStringList{"Lane 7 has not had any heats.", must} << false
                                << true;
        QTest::newRow("both refused")
            << "rerace"
            << "40"
            << "x" << false
            << QStringList{"Car 40 has not run any heats.", "Lane x has not had any heats.", must} << true
            << true;
        QTest::newRow("re-race declined") << "rerace"
                                          << "12"
                                          << "3" << true << QStringList{} << false << false;

        QTest::newRow("remove empty") << "remove"
                                      << ""
                                      << " " << false << QStringList{} << false << false;
        QTest::newRow("remove lane 7") << "remove"
                                       << ""
                                       << "7" << false << QStringList{"Lane 7" + range} << false << true;
        QTest::newRow("remove lane x") << "remove"
                                       << ""
                                       << "x" << false << QStringList{"Lane x" + range} << false << true;
        QTest::newRow("remove lane 0") << "remove"
                                       << ""
                                       << "0" << false << QStringList{"Lane 0" + range} << false << true;
        QTest::newRow("remove lane without results")
            << "remove"
            << ""
            << "5" << false << QStringList{"Lane 5 has no heats."} << false << true;
        QTest::newRow("removal declined") << "remove"
                                          << ""
                                          << "2" << true << QStringList{} << false << false;
    }

    void refusalsChangeNothing()
    {
        QFETCH(QString, operation);
        QFETCH(QString, car);
        QFETCH(QString, lane);
        QFETCH(bool, declined);
        QFETCH(QStringList, notices);
        QFETCH(bool, emptyCar);
        QFETCH(bool, emptyLane);

        ReRaceRig f;
        addRefusalRace(f);
        QVERIFY(f.reRacing.ReRaceShow());
        const QMap<QString, QByteArray> before = f.files();
        const int mask = f.session->lanesUsedMask();
        QSignalSpy lanesTold(f.session.get(), &RaceSession::lanesUsedChanged);
        QSignalSpy rebuilt(&f.recalc, &RaceRecalculation::recalculated);
        if (declined)
            f.dialogs.answer(Button::No);

        if (operation == "rerace") {
            const ReRacing::Check check = f.reRacing.SetRRCaption(car, lane);
            QVERIFY(!check.valid || declined);
            QCOMPARE(check.emptyCar, emptyCar);
            QCOMPARE(check.emptyLane, emptyLane);
            f.dialogs.clear();
            if (declined)
                f.dialogs.answer(Button::No);
            QVERIFY(!f.reRacing.reRace(car, lane));
        } else {
            QCOMPARE(f.reRacing.removeLane(lane).emptyBox, emptyLane);
        }
        QCOMPARE(f.dialogs.texts("notice"), notices);
        QCOMPARE(f.dialogs.texts("confirm").size(), declined ? 1 : 0);
        if (declined)
            QVERIFY(f.dialogs.defaultButtons.value(0) == Button::No);
        QVERIFY(f.dialogs.scriptDone());
        QCOMPARE(f.session->lanesUsedMask(), mask);
        QCOMPARE(lanesTold.count(), 0);
        QCOMPARE(rebuilt.count(), 0);
        QVERIFY(f.files() == before);
    }

    void validEntryShowsTheRacer()
    {
        ReRaceRig f;
        addRefusalRace(f);
        f.session->setCategoryNames({"Den", "Pack", "Troop"});
        const ReRacing::Check check = f.reRacing.SetRRCaption(" 12", "3 ");
        QVERIFY(check.valid);
        QCOMPARE(f.dialogs.shown.size(), 0);
        QCOMPARE(check.name, QString("Ann Lee"));
        QCOMPARE(check.groups, QString("Den - Wolf\nPack - 7"));
        QCOMPARE(check.lanes, QString("Lane/Time\n3 / 3.1000\n2 / 3.2000\n3 / 3.3000\n"));
        QCOMPARE(check.newRunCaption, QString("ReRace Car #12"));
        // A car refused afterwards leaves nothing of the racer before it on show.
        const ReRacing::Check refused = f.reRacing.SetRRCaption("40", "");
        QVERIFY(refused.name.isEmpty() && refused.lanes.isEmpty());
        QCOMPARE(refused.newRunCaption, QString("ReRace Car"));
    }

    void noResultsNothingToReRun()
    {
        ReRaceRig f;
        f.addRacer("12|Ann|Lee");
        QVERIFY(!f.reRacing.ReRaceShow());
        QCOMPARE(f.dialogs.texts("notice"),
                 QStringList{"No heats have been run, there is nothing to re-run."});
    }

    // The voided time leaves the figures at once: the same as a race that never had it.
    void voidedTimeLeavesTheFigures()
    {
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
        f.addHeat("1|2|5.0");
        f.recalc.rebuild();
        twin.recalc.rebuild();
        QCOMPARE(f.racerFigures().value(0).section('|', 2, 3), QString("4.0000|2"));

        int pages = 0;
        connect(f.session.get(), &RaceSession::showPageRequested, this, [&pages] { ++pages; });
        QSignalSpy rebuilt(&f.recalc, &RaceRecalculation::recalculated);
        QVERIFY(f.reRacing.ReRaceShow());
        f.dialogs.answer(Button::Yes);
        QVERIFY(f.reRacing.reRace("1", "2"));
        QCOMPARE(f.racerFigures().value(0).section('|', 2, 3), QString("3.0000|1"));
        QCOMPARE(f.exactFigures(), twin.exactFigures());
        // Silently: only the added heat is told, and the page stays.
        QCOMPARE(f.dialogs.texts("notice"), QStringList{"Added Heat 1 for Car 1 in Lane 2."});
        QCOMPARE(pages, 0);
        QCOMPARE(rebuilt.count(), 1);
    }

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

        f.dialogs.answer(Button::Yes);
        const ReRacing::LaneRemoval removal = f.reRacing.removeLane("2");
        QVERIFY(removal.removed && removal.emptyBox);
        QCOMPARE(removal.deleted, 18);
        QCOMPARE(
            f.dialogs.texts("confirm"),
            QStringList{"THIS WILL PERMANENTLY ERASE\n     ALL RESULTS FOR LANE 2.\n     AND DISABLE LANE 2 "
                        "FOR\n     THE REST OF THIS RACE.\n\n     Yes to continue, No to exit"});
        QVERIFY(f.dialogs.defaultButtons.value(0) == Button::No);
        QCOMPARE(f.dialogs.texts("notice"), QStringList{"18 Times in Lane 2 were deleted."});
        QCOMPARE(f.heatsInLane(2), 0);
        QCOMPARE(f.session->lanesUsedMask(), 0b1101);
        QCOMPARE(f.storedLaneBits(), 0b1101);
        QCOMPARE(lanesTold.count(), 1);
        QCOMPARE(lanesTold.at(0).at(0).toInt(), 0b1101);
        QVERIFY(pages == QList<Page>{Page::Setup});
        QCOMPARE(f.racerFigures().value(0).section('|', 3, 3), QString("3"));

        // The next period is scheduled on lanes 1, 3 and 4 only.
        SchedulingUi ui;
        HeatScheduler scheduler(*f.session, ui, [&f] { f.recalc.rebuild(); });
        QCOMPARE(scheduler.CreateHeatOrder(true).stop, HeatScheduler::Stop::Scheduled);
        QSet<int> lanes;
        for (const RacerRow& r : f.store().heatSchedule())
            lanes << *r.LANE;
        QCOMPARE(lanes, (QSet<int>{1, 3, 4}));
        QCOMPARE(int(f.store().heatSchedule().size()), 18);
    }

    void theOnlyLaneInUseStays()
    {
        ReRaceRig f;
        f.session->settings().LanesUsedMask = 0b10;
        f.addRacer("12|Ann|Lee");
        f.addHeat("12|2|3.1");
        QCOMPARE(f.reRacing.removeLane("2").removed, false);
        QCOMPARE(f.dialogs.texts("notice"),
                 QStringList{"Lane 2 is the only lane in use: it cannot be disabled."});
        QCOMPARE(f.heatsInLane(2), 1);
    }

    // A failure inside either change leaves the race as it was, lanes in use included.
    void failuresStoreNothing_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("re-race") << "rerace";
        QTest::newRow("remove lane") << "remove";
    }

    void failuresStoreNothing()
    {
        QFETCH(QString, operation);
        ReRaceRig f;
        addRefusalRace(f);
        QVERIFY(f.reRacing.ReRaceShow());
        const QStringList figures = f.exactFigures();
        const QString place = f.placeOf(12);
        const int storedBits = f.storedLaneBits();
        // The rebuild fails while it writes the team rows.
        f.store().exec("CREATE TEMP TRIGGER failing BEFORE INSERT ON Teams "
                       "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
        QSignalSpy lanesTold(f.session.get(), &RaceSession::lanesUsedChanged);
        f.dialogs.answer(Button::Yes);
        if (operation == "rerace")
            QVERIFY_THROWS_EXCEPTION(HkError, f.reRacing.reRace("12", "3"));
        else
            QVERIFY_THROWS_EXCEPTION(HkError, f.reRacing.removeLane("3"));
        f.store().exec("DROP TRIGGER temp.failing");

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

QTEST_GUILESS_MAIN(TestReRace)
#include "test_rerace.moc"
