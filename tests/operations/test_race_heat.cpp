#include "core/HkError.h"
#include "operations/GroupTablePortMemory.h"
#include "operations/RaceHeat.h"
#include "operations/RaceRecalculation.h"
#include "operations/RaceSession.h"
#include "standings/Standings.h"
#include "support/HeldPort.h"
#include "support/RaceStoreSql.h"
#include "support/ResultBlock.h"
#include "support/ScheduleText.h"
#include "support/StandingsFixture.h"
#include "timer/TimerLink.h"
#include "timer/TimerProtocol.h"

#include <QSignalSpy>
#include <QtTest>
#include <memory>

namespace {

// An open race with a heat link that never reaches a port: the block is handed over as if it had
// just arrived.
struct HeatRig : StandingsFixture
{
    std::unique_ptr<GroupTablePortMemory> memory;
    std::unique_ptr<TimerLink> timer;
    std::unique_ptr<RaceHeat> heat;

    HeatRig()
    {
        memory = std::make_unique<GroupTablePortMemory>(dir.path());
        timer = std::make_unique<TimerLink>(dialogs, *memory, [] { return std::make_unique<HeldPort>(); });
        heat = std::make_unique<RaceHeat>(*session, *timer);
        session->settings().EndTime = 7;
        session->settings().TieTime = 1.0;
    }

    // "car|lane|heat" scheduled and running.
    void schedule(const QStringList& entries)
    {
        for (const QString& s : entries) {
            const QStringList p = s.split('|');
            RaceStoreSql::exec(store(),
                               "UPDATE Racers SET HEAT = ?, LANE = ?, NOT_ASSIGNED = 0 WHERE CAR_NUM = ?",
                               {p[2].toInt(), p[1].toInt(), p[0].toInt()});
        }
        session->progress().recountScheduled(store());
    }

    HeldPort& port() { return static_cast<HeldPort&>(timer->port()); }

    // The display pass over a block for the lowest scheduled heat.
    const HeatResults& show(const QStringList& finishes)
    {
        heat->loadLineup();
        timer->TimerReply() = resultBlock(finishes);
        const HeatResults& r = heat->showResults();
        heat->resultsShown();
        return r;
    }

    QStringList heatRows() { return resultText(store()); }

    QStringList racers()
    {
        QStringList out;
        for (const RacerRow& r : store().racers())
            out << QString("%1:%2:%3:%4:%5")
                       .arg(*r.CAR_NUM)
                       .arg(r.HEATS_RUN)
                       .arg(r.R_AVG, 0, 'f', 4)
                       .arg(r.NOT_ASSIGNED.value_or(false) ? "free" : "waiting")
                       .arg(r.PLACE);
        return out;
    }

    QStringList teams()
    {
        QStringList out;
        for (const TeamRow& t : store().teams())
            out << QString("%1/%2:%3:%4").arg(t.GroupN, t.Team).arg(t.Runs).arg(t.T_Avg, 0, 'f', 4);
        return out;
    }

    // Every figure exactly, to compare what heat-by-heat acceptance kept with a rebuild.
    QStringList exactFigures()
    {
        QStringList out;
        for (const RacerRow& r : store().racers())
            out << QString("%1:%2:%3:%4")
                       .arg(*r.CAR_NUM)
                       .arg(r.HEATS_RUN)
                       .arg(r.R_AVG, 0, 'g', 17)
                       .arg(r.PLACE);
        for (const TeamRow& t : store().teams())
            out << QString("%1/%2:%3:%4").arg(t.GroupN, t.Team).arg(t.Runs).arg(t.T_Avg, 0, 'g', 17);
        return out;
    }
};

} // namespace

class TestRaceHeat : public QObject
{
    Q_OBJECT
private slots:
    // Four cars, one without a time: three results in finishing order and the end time for the
    // fourth, each with its racer's figures and team rows; the cars leave the schedule.
    void fourCarsOneDnf()
    {
        HeatRig f;
        f.addRacer("1|Ann|Lee|1|RED");
        f.addRacer("2|Bob|Kay|1|RED");
        f.addRacer("3|Cy|May|1|BLUE");
        f.addRacer("4|Di|Ray|1|BLUE");
        Standings::FixTeamNames(f.store());
        f.schedule({"1|1|1", "2|2|1", "3|3|1", "4|4|1"});

        const HeatResults& r = f.show({"2:2.9120", "1:2.9125", "3:3.1000"});
        QCOMPARE(r.rows().size(), 4);
        QCOMPARE(r.rows()[3].position, QString("dnf"));
        QVERIFY(f.heatRows().isEmpty()); // the display pass stores no result
        QCOMPARE(RaceStoreSql::scalar(f.store(),
                                      "SELECT group_concat(CAR_NUM) FROM (SELECT CAR_NUM FROM Racers WHERE "
                                      "Displayed = 1 ORDER BY CAR_NUM)")
                     .toString(),
                 QString("1,2,3"));

        const RaceHeat::Accepted a = f.heat->accept(63);
        QCOMPARE(a.stored, 4);
        QCOMPARE(f.heat->state(), RaceHeat::State::Ready);
        QCOMPARE(f.heatRows(), (QStringList{"1@1=2.9125", "2@2=2.9120", "3@3=3.1000", "4@4=7.0000"}));
        QCOMPARE(f.racers(), (QStringList{"1:1:2.9125:free:1*", "2:1:2.9120:free:1*", "3:1:3.1000:free:3",
                                          "4:1:7.0000:free:4"}));
        QCOMPARE(f.teams(), (QStringList{"1/RED:2:2.9122", "1/BLUE:2:5.0500"}));
        QCOMPARE(f.session->progress().ScheduledCount, 0);
    }

    // The heat on the track waits for the timer's signals: a lost line ends the wait with the
    // heat still scheduled, and once the timer is found again the heat runs and its block
    // arrives on its own.
    void lostLineEndsTheWait()
    {
        HeatRig f;
        for (int car = 1; car <= 2; ++car)
            f.addRacer(QString("%1|R%1|X").arg(car));
        f.schedule({"1|1|1", "2|2|1"});
        f.timer->CheckForSerial();
        QVERIFY(f.timer->TimerConnected());
        QSignalSpy received(f.heat.get(), &RaceHeat::resultsReceived);
        QSignalSpy abandoned(f.heat.get(), &RaceHeat::waitAbandoned);

        f.heat->loadLineup();
        QVERIFY(f.heat->startTimer());
        QCOMPARE(f.heat->state(), RaceHeat::State::Waiting);
        QVERIFY(f.port().written.endsWith(TimerProtocol::heatStartLine(0b11) + "\r"));
        f.port().fail();
        QVERIFY(abandoned.wait(5000));
        QCOMPARE(f.heat->state(), RaceHeat::State::Ready);
        QCOMPARE(
            f.dialogs.texts("notice"),
            QStringList{"Connection to Korvex II has been LOST!\n Will attempt automatic reconnect. (get)"});
        QVERIFY(f.timer->TimerConnected()); // found again on a new line
        QCOMPARE(received.size(), 0);
        QVERIFY(f.heat->results() == nullptr);
        QCOMPARE(f.session->progress().ScheduledCount, 2);

        QCOMPARE(f.heat->loadLineup().racers.size(), 2);
        QVERIFY(f.heat->startTimer());
        f.port().deliver(resultBlock({"2:2.9", "1:3.0"}));
        QVERIFY(received.wait(5000));
        QCOMPARE(f.heat->state(), RaceHeat::State::ResultsShown);
        QCOMPARE(f.heat->results()->rows().value(0).car.trimmed(), QString("2"));
        QCOMPARE(abandoned.size(), 1);
        QCOMPARE(f.heat->accept(63).stored, 2);
        QCOMPARE(f.heatRows(), (QStringList{"1@1=3.0000", "2@2=2.9000"}));
    }

    // A racer whose name starts with "." keeps its own result but gives its team nothing.
    void nonCompetingRacerStoresOnlyItsOwnResult()
    {
        HeatRig f;
        f.addRacer("1|.Ann|Lee|1|RED");
        f.addRacer("2|Bob|Kay|1|RED");
        Standings::FixTeamNames(f.store());
        f.schedule({"1|1|1", "2|2|1"});
        f.show({"1:2.5000", "2:3.0000"});
        f.heat->accept(63);
        QCOMPARE(f.heatRows(), (QStringList{"1@1=2.5000", "2@2=3.0000"}));
        QCOMPARE(f.racers(), (QStringList{"1:1:2.5000:free:", "2:1:3.0000:free:1"}));
        QCOMPARE(f.teams(), (QStringList{"1/RED:1:3.0000"}));
    }

    // Lanes marked for re-race are not stored: their cars wait in the same heat, and the next
    // lineup holds only them.
    void reRacedLanesStayScheduled()
    {
        HeatRig f;
        for (int car = 1; car <= 4; ++car)
            f.addRacer(QString("%1|R%1|X").arg(car));
        f.schedule({"1|1|1", "2|2|1", "3|3|1", "4|4|1"});
        f.show({"1:2.9", "2:3.0", "3:3.1", "4:3.2"});
        const RaceHeat::Accepted a = f.heat->accept(0b0101);
        QCOMPARE(a.stored, 2);
        QCOMPARE(f.heatRows(), (QStringList{"1@1=2.9000", "3@3=3.1000"}));
        QCOMPARE(f.session->progress().ScheduledCount, 2);
        const RaceHeat::Lineup& next = f.heat->loadLineup();
        QCOMPARE(next.heat, 1);
        QCOMPARE(next.racers.size(), 2);
        QCOMPARE(next.laneMask, 0b1010);
        QCOMPARE(TimerProtocol::heatStartLine(next.laneMask), QByteArray("3") + char(74) + "5A");
    }

    // A racer released since the results were shown is not counted twice, nor given a
    // result or a team run.
    void releasedRacerGetsNothing()
    {
        HeatRig f;
        f.addRacer("1|Ann|Lee|1|RED");
        f.addRacer("2|Bob|Kay|1|RED");
        Standings::FixTeamNames(f.store());
        f.schedule({"1|1|1", "2|2|1"});
        f.show({"1:2.5000", "2:3.0000"});
        RaceStoreSql::exec(f.store(), "UPDATE Racers SET NOT_ASSIGNED = 1 WHERE CAR_NUM = 2");
        const RaceHeat::Accepted a = f.heat->accept(63);
        QCOMPARE(a.stored, 1);
        QCOMPARE(a.skipped, 1);
        QCOMPARE(f.heatRows(), (QStringList{"1@1=2.5000"}));
        QCOMPARE(f.teams(), (QStringList{"1/RED:1:2.5000"}));
    }

    // A failure part-way stores nothing of the heat; the results stay shown and a second
    // acceptance stores them once.
    void failedAcceptStoresNothing()
    {
        HeatRig f;
        for (int car = 1; car <= 3; ++car)
            f.addRacer(QString("%1|R%1|X|1|RED").arg(car));
        Standings::FixTeamNames(f.store());
        f.schedule({"1|1|1", "2|2|1", "3|3|1"});
        f.show({"1:2.9", "2:3.0", "3:3.1"});
        const QStringList racers = f.racers(), teams = f.teams();
        RaceStoreSql::exec(f.store(),
                           "CREATE TEMP TRIGGER refuse BEFORE INSERT ON heats.Heats WHEN NEW.CAR_NUM = 3 "
                           "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
        QVERIFY_THROWS_EXCEPTION(HkError, f.heat->accept(63));
        QVERIFY(f.heatRows().isEmpty());
        QCOMPARE(f.racers(), racers);
        QCOMPARE(f.teams(), teams);
        QCOMPARE(f.session->progress().ScheduledCount, 3);
        QCOMPARE(f.heat->state(), RaceHeat::State::ResultsShown);
        QVERIFY(f.heat->results());

        RaceStoreSql::exec(f.store(), "DROP TRIGGER temp.refuse");
        QCOMPARE(f.heat->accept(63).stored, 3);
        QCOMPARE(f.heatRows().size(), 3);
        QCOMPARE(f.session->progress().ScheduledCount, 0);
    }

    // What heat-by-heat acceptance keeps is exactly what a rebuild from the results gives, and
    // equal totals give equal averages whatever order the times came in.
    void acceptedEqualsRebuilt()
    {
        HeatRig f;
        f.addRacer("1|Ann|Lee|1|RED|P1");
        f.addRacer("2|Bob|Kay|1|RED|P2");
        f.addRacer("3|Cy|May|1|BLUE|P1");
        Standings::FixTeamNames(f.store());
        // Cars 1 and 2 end with the same total, 9.0742 s, in different orders.
        const QList<QStringList> heats = {{"1:3.0247", "2:3.0248", "3:2.9999"},
                                          {"2:3.0247", "1:3.0248", "3:3.0001"},
                                          {"1:3.0247", "2:3.0247", "3:3.3333"}};
        for (const QStringList& h : heats) {
            f.schedule({"1|1|1", "2|2|1", "3|3|1"});
            f.show(h);
            f.heat->accept(63);
        }
        const QStringList kept = f.exactFigures();
        const RacerRow a = *f.store().racerByCar(1), b = *f.store().racerByCar(2);
        QCOMPARE(a.HEATS_RUN, 3);
        QVERIFY(a.R_AVG == b.R_AVG); // bit for bit

        RaceRecalculation recalc(*f.session);
        RaceStore::Transaction tx(f.store());
        recalc.rebuild();
        tx.commit();
        QCOMPARE(f.exactFigures(), kept);
    }

    // Without a time-out a winner may take 100 s or more. With no record yet, whether the
    // results were cleared or never stored, such a winner sets one.
    void slowWinnerWithoutRecordSetsIt_data()
    {
        QTest::addColumn<bool>("cleared");
        QTest::newRow("heat data cleared") << true;
        QTest::newRow("no result stored yet") << false;
    }

    void slowWinnerWithoutRecordSetsIt()
    {
        QFETCH(bool, cleared);
        HeatRig f;
        f.session->settings().EndTime = 0;
        f.addRacer("1|Ann|Lee|1");
        f.addRacer("2|Bob|Kay|1");
        RaceRecalculation recalc(*f.session);
        if (cleared)
            recalc.clearRecord();
        else
            recalc.refreshRecord();
        QCOMPARE(f.session->RecordTime, std::nullopt);
        f.schedule({"1|1|2", "2|2|2"});

        const HeatResults& r = f.show({"2:100.1234", "1:101.0000"});
        QCOMPARE(r.rows()[0].diff, QString("Record"));
        QCOMPARE(r.newRecord(r.okLaneMask()), std::optional<qint64>(1001234));
    }

    // The entry screen's next new racer takes the groups of the last racer the heat stored, in
    // the order the results were stored: finishers first, then the cars without a time.
    void lastGroupsFollowTheLastStoredRacer_data()
    {
        QTest::addColumn<int>("okLanes");
        QTest::addColumn<QStringList>("groups");
        QTest::newRow("all accepted: the car without a time") << 0b111 << QStringList{"GREEN", "P3", "Z"};
        QTest::newRow("that car re-raced: the second finisher") << 0b011 << QStringList{"RED", "P1", ""};
        QTest::newRow("only the winner") << 0b010 << QStringList{"BLUE", "", "X"};
        QTest::newRow("nothing accepted: unchanged") << 0 << QStringList{"OLD", "", ""};
    }

    void lastGroupsFollowTheLastStoredRacer()
    {
        QFETCH(int, okLanes);
        QFETCH(QStringList, groups);
        HeatRig f;
        f.addRacer("1|Ann|Lee|1|RED|P1");
        f.addRacer("2|Bob|Kay|1|BLUE||X");
        f.addRacer("3|.Cy|May|1|GREEN|P3|Z");
        Standings::FixTeamNames(f.store());
        f.schedule({"1|1|1", "2|2|1", "3|3|1"});
        f.session->LastGroups = QStringList{"OLD", "", ""};
        f.show({"2:2.9000", "1:3.0000"});
        f.heat->accept(okLanes);
        QCOMPARE(f.session->LastGroups, groups);
    }

    // Logs that cannot be written do not undo the stored heat: the outcome says so, naming the
    // file, and the heat is done as after any acceptance.
    void unwritableTextLogKeepsTheHeat_data()
    {
        QTest::addColumn<QString>("blocked");
        QTest::newRow("racer log") << "Pinewood racers.txt";
        QTest::newRow("heat log") << "Pinewood heats.txt";
    }

    void unwritableTextLogKeepsTheHeat()
    {
        QFETCH(QString, blocked);
        HeatRig f;
        f.addRacer("1|Ann|Lee|1");
        f.addRacer("2|Bob|Kay|1");
        f.schedule({"1|1|1", "2|2|1"});
        f.session->settings().textLogs = true;
        QVERIFY(QDir(f.dir.path()).mkdir(blocked));
        f.show({"2:2.9000", "1:3.0000"});

        const RaceHeat::Accepted a = f.heat->accept(63);
        QCOMPARE(a.stored, 2);
        QVERIFY2(a.textLogError.startsWith("Heat 1 is stored. "), qPrintable(a.textLogError));
        QVERIFY2(a.textLogError.contains(blocked), qPrintable(a.textLogError));
        QCOMPARE(f.heatRows(), (QStringList{"1@1=3.0000", "2@2=2.9000"}));
        QCOMPARE(f.heat->state(), RaceHeat::State::Ready);
        QVERIFY(f.heat->results() == nullptr);
        QCOMPARE(f.session->progress().ScheduledCount, 0);

        // Once the way is clear the next heat writes both logs and reports nothing.
        QVERIFY(QDir(f.dir.path()).rmdir(blocked));
        f.schedule({"1|2|2", "2|1|2"});
        f.show({"1:2.8000", "2:3.1000"});
        QCOMPARE(f.heat->accept(63).textLogError, QString());
        QVERIFY(QFileInfo(f.dir.filePath(blocked)).isFile());
    }
};

QTEST_GUILESS_MAIN(TestRaceHeat)
#include "test_race_heat.moc"
