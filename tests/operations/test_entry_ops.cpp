/*
 * Exercises RacerEntryOps and RacerBrowser on a StandingsFixture store, and checks each result by
 * reading the racer and heat rows back. Data-driven cases pin down the rules for a typed car
 * number and for the number offered to a new racer. Other cases cover a renumber as one unit,
 * leaving the entry screen, deleting racers with their results, team rows and name completion,
 * setting every racer running with a recalculation, and browsing. Each test builds its own
 * fixture, so no state passes from one test to the next.
 */
#include "support/RaceStoreSql.h"
#include "support/StandingsFixture.h"

#include "core/HkError.h"
#include "operations/RaceRecalculation.h"
#include "operations/RacerEntryOps.h"
#include "store/RacerBrowser.h"

using Kind = CarNumberChange::Kind;

// The entry rules without a window: car numbers, new racers, teams, deleting and browsing.
class TestEntryOps : public QObject
{
    Q_OBJECT

private:
    // Lists racers in entry order as "first=car", with "-" for a racer without a car number, so
    // one comparison checks both who holds which number and the order of the racers.
    static QStringList cars(StandingsFixture& f)
    {
        QStringList out;
        for (const RacerRow& r : f.store().racers(RacerOrder::Entry))
            out << QString("%1=%2").arg(r.FIRST, r.CAR_NUM ? QString::number(*r.CAR_NUM) : QString("-"));
        return out;
    }
    // Gives the car number of each heat row in store order. carNumberLeft sorts the list before
    // comparing; the other tests compare lists of one row, or rows whose order is fixed.
    static QList<int> heatCars(StandingsFixture& f)
    {
        QList<int> out;
        for (const HeatRow& h : f.store().heats())
            out << h.CAR_NUM;
        return out;
    }

private slots:
    // The fixture holds cars 1, 2, 4 and 7 (Gus), with two heats for 7 and one for 4, so heatsOf7
    // is the state in which nothing moved. The last column is the sorted heat car numbers.
    void carNumberLeft_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("nowCurrent"); // first name of the racer now current
        QTest::addColumn<QStringList>("cars");
        QTest::addColumn<QList<int>>("heats");
        const QList<int> heatsOf7{4, 7, 7};
        // Typing a number another racer holds finds that racer and makes it current; nothing is
        // renumbered, so Gus keeps 7.
        QTest::newRow("existing number jumps") << "4" << int(Kind::Jumped) << "Dee"
                                               << QStringList{"Ann=1", "Bob=2", "Dee=4", "Gus=7"} << heatsOf7;
        QTest::newRow("free number renumbers, heats follow")
            << "9" << int(Kind::Renumbered) << "Gus" << QStringList{"Ann=1", "Bob=2", "Dee=4", "Gus=9"}
            << QList<int>{4, 9, 9};
        // With 1, 2 and 4 taken, the lowest free number is 3; Gus's two heats move to 3, and
        // sorted they read {3, 3, 4}.
        QTest::newRow("0 takes the lowest free")
            << "0" << int(Kind::Renumbered) << "Gus" << QStringList{"Ann=1", "Bob=2", "Dee=4", "Gus=3"}
            << QList<int>{3, 3, 4};
        QTest::newRow("negative takes the lowest free")
            << "-12" << int(Kind::Renumbered) << "Gus" << QStringList{"Ann=1", "Bob=2", "Dee=4", "Gus=3"}
            << QList<int>{3, 3, 4};
        // The text is trimmed before parsing, so an empty box and Gus's own number with spaces
        // both leave him as 7.
        QTest::newRow("empty keeps its number")
            << "" << int(Kind::Unchanged) << "Gus" << QStringList{"Ann=1", "Bob=2", "Dee=4", "Gus=7"}
            << heatsOf7;
        QTest::newRow("own number with spaces")
            << " 7 " << int(Kind::Unchanged) << "Gus" << QStringList{"Ann=1", "Bob=2", "Dee=4", "Gus=7"}
            << heatsOf7;
        QTest::newRow("lone minus rejected") << "-" << int(Kind::Rejected) << "Gus"
                                             << QStringList{"Ann=1", "Bob=2", "Dee=4", "Gus=7"} << heatsOf7;
        QTest::newRow("letters rejected") << "7a" << int(Kind::Rejected) << "Gus"
                                          << QStringList{"Ann=1", "Bob=2", "Dee=4", "Gus=7"} << heatsOf7;
        // 99999 is accepted and 100000 is rejected, so the accepted car numbers end at 99999.
        QTest::newRow("the highest car number")
            << "99999" << int(Kind::Renumbered) << "Gus"
            << QStringList{"Ann=1", "Bob=2", "Dee=4", "Gus=99999"} << QList<int>{4, 99999, 99999};
        QTest::newRow("past the highest rejected")
            << "100000" << int(Kind::Rejected) << "Gus" << QStringList{"Ann=1", "Bob=2", "Dee=4", "Gus=7"}
            << heatsOf7;
    }

    void carNumberLeft()
    {
        QFETCH(QString, typed);
        QFETCH(int, kind);
        QFETCH(QString, nowCurrent);
        QFETCH(QStringList, cars);
        QFETCH(QList<int>, heats);
        StandingsFixture f;
        f.addRacer("1|Ann");
        f.addRacer("2|Bob");
        f.addRacer("4|Dee");
        const qint64 gus = f.addRacer("7|Gus");
        f.addHeat("7|1|3.1");
        f.addHeat("7|2|3.2");
        f.addHeat("4|1|3.3");

        // recordId names the racer the change leaves current, whatever the kind, and carNumber
        // must match that racer's stored CAR_NUM.
        const CarNumberChange change = RacerEntryOps::changeCarNumber(f.store(), gus, typed);
        QCOMPARE(int(change.kind), kind);
        QCOMPARE(f.store().racer(change.recordId)->FIRST, nowCurrent);
        QCOMPARE(change.carNumber, *f.store().racer(change.recordId)->CAR_NUM);
        QCOMPARE(TestEntryOps::cars(f), cars);
        QList<int> got = heatCars(f);
        // Rewritten heat rows may come back in any order, so the list is sorted before it is
        // compared.
        std::sort(got.begin(), got.end());
        QCOMPARE(got, heats);
    }

    // The number comes from the racer's stored one: a stale screen value cannot renumber
    // another racer, and a duplicate left by an import is not "free".
    void carNumberWorksFromTheStoredRacer()
    {
        StandingsFixture f;
        const qint64 a = f.addRacer("5|Ann");
        f.addRacer("6|Bob");
        f.addHeat("6|1|3.0");
        QCOMPARE(int(RacerEntryOps::changeCarNumber(f.store(), a, "8").kind), int(Kind::Renumbered));
        QCOMPARE(cars(f), (QStringList{"Ann=8", "Bob=6"}));
        QCOMPARE(heatCars(f), QList<int>{6});
        // An id with no racer throws HkError rather than returning Rejected.
        QVERIFY_THROWS_EXCEPTION(HkError, RacerEntryOps::changeCarNumber(f.store(), 999, "3"));
    }

    // A failure while the results move leaves the racer and its results as they were:
    // no half-renumbered racer, no stand-in number.
    void renumberIsOneUnit()
    {
        StandingsFixture f;
        const qint64 gus = f.addRacer("7|Gus");
        f.addHeat("7|1|3.1");
        // The temporary trigger aborts every update of heats.Heats, so the change throws while it
        // moves Gus's results.
        RaceStoreSql::exec(f.store(), "CREATE TEMP TRIGGER fail_move BEFORE UPDATE ON heats.Heats "
                                      "BEGIN SELECT RAISE(ABORT, 'disk gone'); END");
        QVERIFY_THROWS_EXCEPTION(HkError, RacerEntryOps::changeCarNumber(f.store(), gus, "9"));
        QCOMPARE(cars(f), QStringList{"Gus=7"});
        QCOMPARE(heatCars(f), QList<int>{7});
        // and the store takes the next change as usual
        RaceStoreSql::exec(f.store(), "DROP TRIGGER fail_move");
        // Once the trigger is dropped, the same change goes through, so the failed attempt left
        // the store able to write.
        QCOMPARE(int(RacerEntryOps::changeCarNumber(f.store(), gus, "9").kind), int(Kind::Renumbered));
        QCOMPARE(heatCars(f), QList<int>{9});
    }

    // Each row gives the taken numbers, the current racer's number and the number a new racer
    // gets. The search starts just above the current number and takes the first free one. From 2
    // with 1, 2, 4 taken, 3 is free; from 4 it is 5. From 99999 nothing lies above, so it goes
    // back to the lowest free number, 2. A current number of 0 or below still never yields 0.
    void newRacerNumber_data()
    {
        QTest::addColumn<QList<int>>("taken");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("expected");
        QTest::newRow("from 2 of 1, 2, 4") << QList<int>{1, 2, 4} << 2 << 3;
        QTest::newRow("from 4 of 1, 2, 4") << QList<int>{1, 2, 4} << 4 << 5;
        QTest::newRow("from 1 jumps the gap-less run") << QList<int>{1, 2, 3} << 1 << 4;
        QTest::newRow("no current racer") << QList<int>{} << 0 << 1;
        QTest::newRow("never 0, even from a negative") << QList<int>{1} << -3 << 2;
        QTest::newRow("after the highest, the lowest free") << QList<int>{1, 3, 99999} << 99999 << 2;
    }

    void newRacerNumber()
    {
        QFETCH(QList<int>, taken);
        QFETCH(int, current);
        QFETCH(int, expected);
        StandingsFixture f;
        for (int car : taken)
            f.addRacer(QString("%1|A").arg(car));
        QCOMPARE(RacerEntryOps::newRacerCarNumber(f.store(), current), expected);
    }

    void noCarNumberLeft()
    {
        StandingsFixture f;
        // One recursive insert fills every number from 1 to 99999, so no number is free and
        // newRacerCarNumber throws instead of returning one.
        RaceStoreSql::exec(f.store(),
                           "WITH RECURSIVE n(c) AS (SELECT 1 UNION ALL SELECT c + 1 FROM n WHERE c < 99999) "
                           "INSERT INTO Racers (CAR_NUM, FIRST) SELECT c, 'R' FROM n");
        QVERIFY_THROWS_EXCEPTION(HkError, RacerEntryOps::newRacerCarNumber(f.store(), 5));
    }

    void newRacerTakesThePreviousGroupsAndRunning()
    {
        StandingsFixture f;
        // The three group values and the running flag are taken as given. The first name is stored
        // as a single space with no heats run, and deleteIncompleteRacers counts that racer among
        // the ones it removes.
        const qint64 id = RacerEntryOps::addRacer(f.store(), 12, {"CATS", "", "X"}, true);
        const RacerRow r = *f.store().racer(id);
        QCOMPARE(*r.CAR_NUM, 12);
        QCOMPARE(QStringList({r.GROUP1, r.GROUP2, r.GROUP3}), (QStringList{"CATS", "", "X"}));
        QVERIFY(r.RUNNING);
        QCOMPARE(r.FIRST, QString(" "));
        QCOMPARE(r.HEATS_RUN, 0);
        // Left without a first name, it goes when the screen is left.
        QCOMPARE(RacerEntryOps::deleteIncompleteRacers(f.store()), 1);
    }

    void leavingKeepsRacersWithResults()
    {
        StandingsFixture f;
        f.addRacer("1|Ann");
        f.addRacer("2|  ");  // results: kept, or the next racer numbered 2 would inherit them
        f.addRacer("3|   "); // no results: goes
        f.addRacer("4|");    // no results: goes
        f.addHeat("2|1|3.5");
        RaceRecalculation recalc(*f.session);
        // leaveEntries works through the recalculation. Afterwards only Ann and the blank-named
        // car 2 with a heat remain, and the one heat row is untouched.
        RacerEntryOps::leaveEntries(recalc);
        QCOMPARE(cars(f), (QStringList{"Ann=1", "  =2"}));
        QCOMPARE(heatCars(f), QList<int>{2});
    }

    void deletingARacerTakesItsResults()
    {
        StandingsFixture f;
        const qint64 ann = f.addRacer("1|Ann");
        const qint64 bob = f.addRacer("2|Bob");
        f.addRacer("2|Twin");
        f.addHeat("1|1|3.0");
        f.addHeat("2|1|3.1");
        // Deleting Ann removes car 1's heat because no other racer holds 1. Bob's heats stay
        // because Twin also holds 2.
        RacerEntryOps::deleteRacer(f.store(), ann);
        QCOMPARE(heatCars(f), QList<int>{2});
        // Another racer still carries number 2: its results stay.
        RacerEntryOps::deleteRacer(f.store(), bob);
        QCOMPARE(cars(f), QStringList{"Twin=2"});
        QCOMPARE(heatCars(f), QList<int>{2});
    }

    void teams()
    {
        StandingsFixture f;
        // addTeamIfMissing returns true only when it adds a row. The same name again in group 2
        // gives false, the same name in group 3 gives true, and an empty name gives false.
        QVERIFY(RacerEntryOps::addTeamIfMissing(f.store(), 2, "NEWT"));
        QVERIFY(!RacerEntryOps::addTeamIfMissing(f.store(), 2, "NEWT"));
        QVERIFY(RacerEntryOps::addTeamIfMissing(f.store(), 3, "NEWT"));
        QVERIFY(!RacerEntryOps::addTeamIfMissing(f.store(), 1, ""));
        QStringList rows;
        for (const TeamRow& t : f.store().teams())
            rows << t.GroupN + "|" + t.Team;
        rows.sort();
        QCOMPARE(rows, (QStringList{"2|NEWT", "3|NEWT"}));

        const QStringList list{"1WEB", "CATS", "COWS", "DOGS"};
        // completeTeamName returns the index of the first entry that starts with the typed text,
        // ignoring case: "C" gives CATS at 1 and "co" gives COWS at 2. Text longer than every
        // entry, and empty text, both give -1.
        QCOMPARE(RacerEntryOps::completeTeamName(list, "C"), 1);
        QCOMPARE(RacerEntryOps::completeTeamName(list, "co"), 2);
        QCOMPARE(RacerEntryOps::completeTeamName(list, "DOGSX"), -1);
        QCOMPARE(RacerEntryOps::completeTeamName(list, ""), -1);
    }

    void setAllRunningRebuilds()
    {
        StandingsFixture f;
        f.addRacer("1|Ann||0");
        f.addRacer("2|Bob||0");
        f.addHeat("1|1|3.0");
        f.addHeat("2|1|3.5");
        RaceRecalculation recalc(*f.session);
        // recalculateAfter runs the store change and then the rebuild through recalc, so the
        // figures read back already count both racers as running. std::nullopt applies the flag to
        // every racer, and clearing it leaves a running count of 0.
        const auto setAll = [&](bool running) {
            RacerEntryOps::recalculateAfter(
                recalc, [running](RaceStore& s) { RacerEntryOps::setRunning(s, std::nullopt, running); });
        };
        setAll(true);
        QCOMPARE(f.racerFigures(), (QStringList{"1|Ann|3.0000|1|1", "2|Bob|3.5000|1|2"}));
        setAll(false);
        QCOMPARE(RacerEntryOps::entryCounts(f.store()).RunningCount, 0);
    }

    void browsing()
    {
        StandingsFixture f;
        const qint64 c3 = f.addRacer("3|Zed|Adams");
        const qint64 c1 = f.addRacer("1|Amy|Young");
        const qint64 c2 = f.addRacer("2|Bea|Moss");
        RacerBrowser b(f.store());
        // The browser starts in car order (1, 2, 3). next and prior return false at either end
        // without moving.
        QVERIFY(b.first());
        QCOMPARE(b.ids(), (QList<qint64>{c1, c2, c3}));
        QVERIFY(b.next());
        QCOMPARE(b.currentCarNumber(), 2);
        QVERIFY(b.last());
        QVERIFY(!b.next());
        QCOMPARE(b.current(), c3);
        // Switching to name order keeps the current racer and sorts by last name: Adams, Moss,
        // Young.
        b.setOrder(RacerBrowser::Order::Name);
        QCOMPARE(b.current(), c3); // Adams first
        QVERIFY(b.next());
        QCOMPARE(b.current(), c2);
        QVERIFY(b.prior());
        QVERIFY(!b.prior());
        // Renumbering keeps the racer current.
        QVERIFY(b.moveTo(c1));
        // Renumbering the current racer keeps the browser on it, and it now reports the new
        // number, 8.
        RacerEntryOps::changeCarNumber(f.store(), c1, "8");
        QCOMPARE(b.currentCarNumber(), 8);
        QVERIFY(b.moveToCar(2));
        QCOMPARE(b.current(), c2);
        // moveToCar returns false for a number no racer holds.
        QVERIFY(!b.moveToCar(99));
    }
};

QTEST_GUILESS_MAIN(TestEntryOps)
#include "test_entry_ops.moc"
