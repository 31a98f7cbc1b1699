/*
 * Qt Test cases for the standings calculations and the race recalculation built on them. They
 * cover racer averages and heat counts, places with a tie window, the record and lane-average
 * lines, team figures and pick lists, and the rebuild's signal order, rollback, index repair and
 * damaged-file report. Each test builds a fresh StandingsFixture and seeds racers and heats
 * through it or with raw SQL via RaceStoreSql. It then calls a Standings function or
 * RaceRecalculation::recalculate and reads the tables back. Several tests repeat the per-heat
 * arithmetic with StandingsMath::nextAverage, so the figures kept heat by heat and the rebuilt
 * figures must agree exactly.
 */
#include "support/BusyRecorder.h"
#include "support/RaceStoreSql.h"
#include "support/StandingsFixture.h"

#include "core/HkError.h"
#include "operations/RaceRecalculation.h"
#include "standings/Standings.h"
#include "standings/StandingsMath.h"
#include "store/OpenRaceRepair.h"
#include "store/SqlConnection.h"
#include "store/TextLogs.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlQuery>
#include <algorithm>
#include <map>

// Every slot gets its own StandingsFixture, so no state is carried between tests or data rows.
class TestStandings : public QObject
{
    Q_OBJECT

private:
    // "first|running|notAssigned|R_AVG|HEATS_RUN|PLACE", car numbers 1, 2, ... in list order.
    static void addRanked(StandingsFixture& f, const QStringList& racers)
    {
        // Pre-incremented below, so the first entry gets car 1 and car numbers follow list order,
        // which is also the order places() reads back.
        int car = 0;
        for (const QString& fields : racers) {
            const QStringList p = fields.split('|');
            // Every racer gets the last name "L"; the first name (a leading "." marks a
            // non-competing racer in these cases) and the running flag come from the first two
            // fields.
            const qint64 id = f.addRacer(QString("%1|%2|L|%3").arg(++car).arg(p[0], p[1]));
            // The other four fields go straight into the row, so CalcPlaces sees exactly these
            // figures, and a value in the sixth field lets a case check whether a stale place
            // survives.
            RaceStoreSql::exec(
                f.store(),
                "UPDATE Racers SET NOT_ASSIGNED = ?, R_AVG = ?, HEATS_RUN = ?, PLACE = ? WHERE RecordID = ?",
                {p[2].toInt(), p[3].toDouble(), p[4].toInt(), p[5], id});
        }
    }

    // Reads PLACE for every racer in car-number order, matching the list order given to addRanked.
    static QStringList places(StandingsFixture& f)
    {
        QStringList out;
        for (const RacerRow& r : f.store().racers(RacerOrder::CarNumber))
            out << r.PLACE;
        return out;
    }

    // Renders each Teams row as "GroupN|Team|Runs|T_Avg" in insertion order. A null Runs or T_Avg
    // becomes an empty field, and the average is fixed to four decimals, so 20/6 prints as 3.3333.
    static QStringList teamRows(StandingsFixture& f)
    {
        QStringList out;
        QSqlQuery q =
            RaceStoreSql::exec(f.store(), "SELECT GroupN, Team, Runs, T_Avg FROM Teams ORDER BY rowid");
        while (q.next())
            out << QString("%1|%2|%3|%4")
                       .arg(q.value(0).toString(), q.value(1).toString(),
                            q.value(2).isNull() ? QString() : q.value(2).toString(),
                            q.value(3).isNull() ? QString() : QString::number(q.value(3).toDouble(), 'f', 4));
        return out;
    }

private slots:
    // Each case gives car 1's heats; car 2 always gets one heat of its own in the test body.
    void racerAverages_data()
    {
        QTest::addColumn<QStringList>("results"); // "lane|time" of car 1
        QTest::addColumn<double>("average");
        QTest::addColumn<int>("heatsRun");
        // The 7 is counted like any other time: (3.0 + 3.0 + 7) / 3 = 13/3 over 3 heats.
        QTest::newRow("a non-finish counts at the end time")
            << QStringList{"1|3.0", "2|3.0", "3|7"} << 13.0 / 3 << 3;
        QTest::newRow("one result") << QStringList{"4|2.9876"} << 2.9876 << 1;
        // With no heat, the average and the heat count both come back as zero.
        QTest::newRow("no result") << QStringList{} << 0.0 << 0;
    }

    void racerAverages()
    {
        QFETCH(QStringList, results);
        QFETCH(double, average);
        QFETCH(int, heatsRun);
        StandingsFixture f;
        const qint64 id = f.addRacer("1|Ann|Lee");
        f.addRacer("2|Bob|Kay");
        // Stale figures on both racers show that CalcRacerAverages overwrites them rather than
        // adding to them.
        RaceStoreSql::exec(f.store(), "UPDATE Racers SET PLACE = '2', R_AVG = 5, HEATS_RUN = 9");
        for (const QString& r : results)
            f.addHeat("1|" + r);
        // Car 2's heat checks that car 1's figures come only from car 1's own heats.
        f.addHeat("2|1|3.9");
        // The return value is 1 here with cars 1 and 2 present, 7 in the next test where car 7 is
        // the only numbered racer, and 0 on an empty table.
        QCOMPARE(Standings::CalcRacerAverages(f.store()), 1);
        const RacerRow r = *f.store().racer(id);
        QCOMPARE(r.R_AVG, average);
        QCOMPARE(r.HEATS_RUN, heatsRun);
        // A racer left with no heats loses its place. One with heats keeps the stale '2', because
        // CalcRacerAverages does not rank.
        QCOMPARE(r.PLACE, heatsRun == 0 ? QString() : QString("2"));
    }

    void racersWithoutCarNumberGo()
    {
        StandingsFixture f;
        f.addRacer("|Blank|Row");
        f.addRacer("7|Ann|Lee");
        f.addRacer("|Other|Blank");
        // Rows with an empty car number are gone afterwards; only car 7 remains, with zero figures
        // and no place.
        QCOMPARE(Standings::CalcRacerAverages(f.store()), 7);
        QCOMPARE(f.racerFigures(), QStringList{"7|Ann|0.0000|0|"});
        RaceStoreSql::exec(f.store(), "DELETE FROM Racers");
        // An empty Racers table gives 0.
        QCOMPARE(Standings::CalcRacerAverages(f.store()), 0);
    }

    // Racer fields follow the addRanked format. The tie time is in milliseconds: tieTime 1.0 ties
    // the 0.0009 s gap and splits the 0.0011 s gap.
    void places_data()
    {
        QTest::addColumn<QStringList>("racers");
        QTest::addColumn<double>("tieTime");
        QTest::addColumn<QStringList>("expected");
        // B is within 1 ms of A, so both share "1*". C is 2.5 ms behind B and 3.0 ms behind A, so
        // it starts a new place, and the shared place uses up place 2, giving 3.
        QTest::newRow("a chain inside the window, then a new place")
            << QStringList{"A|1|1|3.0000|1|", "B|1|1|3.0005|1|", "C|1|1|3.0030|1|"} << 1.0
            << QStringList{"1*", "1*", "3"};
        QTest::newRow("0.9 ms apart tie")
            << QStringList{"A|1|1|3.0000|1|", "B|1|1|3.0009|1|"} << 1.0 << QStringList{"1*", "1*"};
        QTest::newRow("1.1 ms apart do not")
            << QStringList{"A|1|1|3.0000|1|", "B|1|1|3.0011|1|"} << 1.0 << QStringList{"1", "2"};
        // The gap 2.0022 - 2.0012 is exactly 1 ms; the boundary counts as a tie despite
        // floating-point rounding of the difference.
        QTest::newRow("exactly the window apart tie")
            << QStringList{"A|1|1|2.0012|1|", "B|1|1|2.0022|1|"} << 1.0 << QStringList{"1*", "1*"};
        // With a zero window, 3.0001 does not tie 3.0, so C takes place 3 after the two tied at 1.
        QTest::newRow("no window: only equal averages tie")
            << QStringList{"A|1|1|3.0|1|", "B|1|1|3.0|1|", "C|1|1|3.0001|1|"} << 0.0
            << QStringList{"1*", "1*", "3"};
        // B keeps its stale 7 and is passed over; A and C, 0.6 ms apart, still tie.
        QTest::newRow("a non-competing racer between two tied racers keeps its place")
            << QStringList{"A|1|1|3.0000|1|", ".B|1|1|3.0003|1|7", "C|1|1|3.0006|1|"} << 1.0
            << QStringList{"1*", "7", "1*"};
        QTest::newRow("a non-competing racer with fewer heats neither stops nor splits the ranking")
            << QStringList{"A|1|1|3.0|2|", ".B|1|1|3.1|1|7", "C|1|1|3.2|2|"} << 1.0
            << QStringList{"1", "7", "2"};
        // C and D have NOT_ASSIGNED 0 and one heat, and they follow the two-heat racers as places
        // 3 and 4.
        QTest::newRow("racers with a heat fewer rank after the end of the order")
            << QStringList{"A|1|1|3.0|2|", "B|1|1|3.1|2|", "C|1|0|3.3|1|", "D|1|0|3.4|1|"} << 1.0
            << QStringList{"1", "2", "3", "4"};
        // A is the fastest at 3.0 but has one heat against two, so it ranks after B and C and
        // never ties C at 3.6.
        QTest::newRow("a racer with fewer heats never ties the slowest racer with more")
            << QStringList{"A|1|1|3.0|1|", "B|1|1|3.5|2|", "C|1|1|3.6|2|"} << 1.0
            << QStringList{"3", "1", "2"};
        // A is 0.5 ms ahead of B, which is inside the window, but its heat count differs, so it
        // gets place 2 of its own.
        QTest::newRow("within the window but a heat fewer: a place of its own")
            << QStringList{"A|1|1|2.9995|1|", "B|1|1|3.0|2|"} << 1.0 << QStringList{"2", "1"};
        // A and D both have one heat and are 0.5 ms apart, so they tie at 3* after B and C.
        QTest::newRow("racers with a heat fewer still tie each other")
            << QStringList{"A|1|1|3.0|1|", "B|1|1|3.5|2|", "C|1|1|3.6|2|", "D|1|1|3.0005|1|"} << 1.0
            << QStringList{"3*", "1", "2", "3*"};
        // B has one heat between two racers with two; only A is ranked, and every stale 9 is
        // cleared, including C's.
        QTest::newRow("ranking stops at a racer with another heats count; no stale place survives")
            << QStringList{"A|1|1|3.0|2|9", "B|1|1|3.1|1|9", "C|1|1|3.2|2|9"} << 1.0
            << QStringList{"1", "", ""};
        // With every racer not running, CalcPlaces leaves the stored places untouched.
        QTest::newRow("no running racer: nothing changes")
            << QStringList{"A|0|1|3.0|1|5", "B|0|1|3.1|1|6"} << 1.0 << QStringList{"5", "6"};
        // Racers with no heat run have their stale places cleared.
        QTest::newRow("no heat run yet: no places")
            << QStringList{"A|1|1|0|0|3", "B|1|1|0|0|4"} << 1.0 << QStringList{"", ""};
        // B is not running and keeps 8; C has no heat and loses its 2; A alone takes place 1.
        QTest::newRow("a racer not running keeps its place")
            << QStringList{"A|1|1|3.0|1|", "B|0|1|2.0|1|8", "C|1|1|0|0|2"} << 1.0
            << QStringList{"1", "8", ""};
        // B at 3.1 beats A at 3.2; C, without a result, gets no place.
        QTest::newRow("uneven heat counts: a racer without a result has no place")
            << QStringList{"A|1|1|3.2|3|", "B|1|1|3.1|3|", "C|1|1|0|0|"} << 1.0 << QStringList{"2", "1", ""};
    }

    void places()
    {
        QFETCH(QStringList, racers);
        QFETCH(double, tieTime);
        QFETCH(QStringList, expected);
        StandingsFixture f;
        addRanked(f, racers);
        // The tie time is passed in the same milliseconds the row names use.
        Standings::CalcPlaces(f.store(), tieTime);
        QCOMPARE(places(f), expected);
    }

    // Racers are "car|first|last|running" and heats are "car|lane|time". The record is the best
    // single heat time, and the lane line gives "lane/runs: average" per lane.
    void averageRecord_data()
    {
        QTest::addColumn<QStringList>("racers");
        QTest::addColumn<QStringList>("heats");
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("lanes");
        QTest::addColumn<qint64>("recordTime"); // ten-thousandths, -1 for none
        // Car 2's 2.9 counts in lane 1's average, (3.1 + 2.9) / 2 = 3.0 over 2 runs, but not for
        // the record, which goes to car 1's 3.1, stored as 31000 ten-thousandths.
        QTest::newRow("the fastest time belongs to a racer not running")
            << QStringList{"1|Ann|Lee|1", "2|Bob|Kay|0"} << QStringList{"1|1|3.1", "1|2|3.2", "2|1|2.9"}
            << "Record -  3.1000  Car #1  Ann Lee"
            << "1/2: 3.0000    2/1: 3.2000" << qint64(31000);
        // Lane 3 has no result, so it is left out of the lane line instead of showing zero runs.
        QTest::newRow("results only in lanes 1, 2 and 4")
            << QStringList{"1|Ann|Lee|1"} << QStringList{"1|1|3.0", "1|2|3.5", "1|4|4.0"}
            << "Record -  3.0000  Car #1  Ann Lee"
            << "1/1: 3.0000    2/1: 3.5000    4/1: 4.0000" << qint64(30000);
        // The record line keeps its fixed words with empty fields, the lane line is empty, and
        // RecordTime holds no value (compared as -1).
        QTest::newRow("no results: the fixed words only")
            << QStringList{"1|Ann|Lee|1"} << QStringList{} << "Record -   Car #   "
            << "" << qint64(-1);
        // Zed's 2.5 enters lane 1's average but not the record. The zero time leaves lane 2 out
        // entirely, and lane 7's 2.0 appears nowhere.
        QTest::newRow("non-competing racers, zero times and unknown lanes never hold the record")
            << QStringList{"1|Ann|Lee|1", "2|.Zed|Fox|1"}
            << QStringList{"2|1|2.5", "1|2|0", "1|3|3.3", "1|7|2.0"} << "Record -  3.3000  Car #1  Ann Lee"
            << "1/1: 2.5000    3/1: 3.3000" << qint64(33000);
        // Both racers have a 3.0, and Bob holds the record because he has two heats against Ann's
        // one.
        QTest::newRow("equal times: the racer with more heats holds it")
            << QStringList{"1|Ann|Lee|1", "2|Bob|Kay|1"} << QStringList{"1|1|3.0", "2|2|3.0", "2|3|3.5"}
            << "Record -  3.0000  Car #2  Bob Kay"
            << "1/1: 3.0000    2/1: 3.0000    3/1: 3.5000" << qint64(30000);
        // Times are right-aligned in eight characters: 3.1000 gets a leading space, while 950.0000
        // fills the field and leaves none.
        QTest::newRow("a record of 950 s is a record like any other")
            << QStringList{"1|Ann|Lee|1"} << QStringList{"1|1|950.0"} << "Record - 950.0000  Car #1  Ann Lee"
            << "1/1:950.0000" << qint64(9500000);
        // The exact mean is 4.23865 and 2.97445: halves round up, as a person works them out.
        QTest::newRow("lane averages exactly halfway round up")
            << QStringList{"1|Ann|Lee|1", "2|Bob|Kay|1"}
            << QStringList{"1|1|4.2386", "2|1|4.2387", "1|2|2.9744", "2|2|2.9745"}
            << "Record -  2.9744  Car #1  Ann Lee"
            << "1/2: 4.2387    2/2: 2.9745" << qint64(29744);
    }

    void averageRecord()
    {
        QFETCH(QStringList, racers);
        QFETCH(QStringList, heats);
        QFETCH(QString, record);
        QFETCH(QString, lanes);
        QFETCH(qint64, recordTime);
        StandingsFixture f;
        for (const QString& r : racers)
            f.addRacer(r);
        for (const QString& h : heats)
            f.addHeat(h);
        // Racer figures are computed first, so the racer rows are current when the record is
        // taken.
        Standings::CalcRacerAverages(f.store());
        const AverageRecord a = Standings::CalcAverageRecord(f.store(), QLocale::c());
        QCOMPARE(a.recordLine, record);
        QCOMPARE(a.laneLine, lanes);
        // The heading is present only when there is a lane line to head.
        QCOMPARE(a.laneHeading, lanes.isEmpty() ? QString() : QString("Lane / Runs : Avg"));
        // A missing record time maps to -1 for comparison.
        QCOMPARE(a.RecordTime.value_or(-1), recordTime);
    }

    void recordUsesTheLocaleDecimalPoint()
    {
        StandingsFixture f;
        f.addRacer("1|Ann|Lee");
        f.addHeat("1|1|3.25");
        // The German locale makes the comma the decimal separator in both the record and the lane
        // line.
        const AverageRecord a = Standings::CalcAverageRecord(f.store(), QLocale(QLocale::German));
        QCOMPARE(a.recordLine, QString("Record -  3,2500  Car #1  Ann Lee"));
        QCOMPARE(a.laneLine, QString("1/1: 3,2500"));
    }

    // Pick lists are compared per category as comma-joined names.
    void teams_data()
    {
        QTest::addColumn<QStringList>("racers"); // "car|first|last|running|g1|g2|g3"
        QTest::addColumn<QStringList>("heats");
        QTest::addColumn<QStringList>("teams"); // "GroupN|Team|Runs|T_Avg" in table order
        QTest::addColumn<QStringList>("pickLists");
        // One racer in three categories yields one team per group number, each holding both runs.
        QTest::newRow("a racer in three categories")
            << QStringList{"1|Ann|Lee|1|X|Y|Z"} << QStringList{"1|1|3.0", "1|2|3.0"}
            << QStringList{"1|X|2|3.0000", "2|Y|2|3.0000", "3|Z|2|3.0000"} << QStringList{"X", "Y", "Z"};
        // The same name under groups 1 and 2 gives two separate teams with separate figures; the
        // third pick list stays empty.
        QTest::newRow("one name in two categories makes two teams")
            << QStringList{"1|Ann|Lee|1|CATS", "2|Bob|Kay|1||CATS"} << QStringList{"1|1|3.0", "2|1|4.0"}
            << QStringList{"1|CATS|1|3.0000", "2|CATS|1|4.0000"} << QStringList{"CATS", "CATS", ""};
        // The average is weighted by runs: (4 × 3.0 + 2 × 4.0) / 6 = 3.3333, not the mean of the
        // racer averages, which would be 3.5.
        QTest::newRow("figures weighted by runs")
            << QStringList{"1|Ann|Lee|1|T", "2|Bob|Kay|1|T"}
            << QStringList{"1|1|3.0", "1|2|3.0", "1|3|3.0", "1|4|3.0", "2|1|4.0", "2|2|4.0"}
            << QStringList{"1|T|6|3.3333"} << QStringList{"T", "", ""};
        QTest::newRow("a racer not running still counts")
            << QStringList{"1|Ann|Lee|0|T"} << QStringList{"1|1|3.5"} << QStringList{"1|T|1|3.5000"}
            << QStringList{"T", "", ""};
        // Team U exists with null Runs and T_Avg, since Ann is non-competing and Cy has no heat.
        // The pick list still orders U before T by first appearance.
        QTest::newRow("non-competing racers never count; names keep their first order")
            << QStringList{"1|.Ann|Lee|1|U", "2|Bob|Kay|1|T", "3|Cy|Ng|1|U"}
            << QStringList{"1|1|3.0", "2|1|4.0"} << QStringList{"1|U||", "1|T|1|4.0000"}
            << QStringList{"U,T", "", ""};
    }

    void teams()
    {
        QFETCH(QStringList, racers);
        QFETCH(QStringList, heats);
        QFETCH(QStringList, teams);
        QFETCH(QStringList, pickLists);
        StandingsFixture f;
        for (const QString& r : racers)
            f.addRacer(r);
        for (const QString& h : heats)
            f.addHeat(h);
        // FixTeamNames returns the three per-category pick lists.
        const TeamNameLists lists = Standings::FixTeamNames(f.store());
        for (int k = 0; k < 3; ++k)
            QCOMPARE(lists[size_t(k)].join(','), pickLists[k]);
        Standings::CalcRacerAverages(f.store());
        // Team figures are computed after the racer figures, the same order the rebuild uses.
        Standings::CalcTeamAverages(f.store());
        QCOMPARE(teamRows(f), teams);
    }

    void missingTeamRowIsCreated()
    {
        StandingsFixture f;
        f.addRacer("1|Ann|Lee|1|T");
        f.addHeat("1|1|3.0");
        Standings::CalcRacerAverages(f.store());
        // Without FixTeamNames, CalcTeamAverages creates the missing Teams row itself.
        Standings::CalcTeamAverages(f.store());
        QCOMPARE(teamRows(f), QStringList{"1|T|1|3.0000"});
    }

    void heatsExist()
    {
        StandingsFixture f;
        // An empty fixture has no heats; a single result makes HeatsExist true.
        QVERIFY(!Standings::HeatsExist(f.store()));
        f.addHeat("1|1|3.0");
        QVERIFY(Standings::HeatsExist(f.store()));
    }

    void repairBySender_data()
    {
        QTest::addColumn<int>("sender");
        QTest::addColumn<bool>("textLogs");
        QTest::addColumn<QStringList>("notices");
        QTest::addColumn<bool>("setupTab");
        // The explanation text is read from RaceRecalculation itself, so the expected notices
        // track it.
        const QString explain = RaceRecalculation::explanationText();
        // The menu item shows the explanation and then the completion notice; with text logs on, a
        // second line reports the files.
        QTest::newRow("menu item") << int(RaceRecalculation::Sender::MenuItem) << false
                                   << QStringList{explain, "Repair Data Complete"} << false;
        QTest::newRow("menu item with text logs")
            << int(RaceRecalculation::Sender::MenuItem) << true
            << QStringList{explain, "Repair Data Complete\n  Text Files Created."} << false;
        // With no sender, no notice is shown, but the setup page is requested after the rebuild.
        QTest::newRow("no sender") << int(RaceRecalculation::Sender::None) << true << QStringList{} << true;
        QTest::newRow("another control")
            << int(RaceRecalculation::Sender::Other) << false << QStringList{} << false;
    }

    void repairBySender()
    {
        QFETCH(int, sender);
        QFETCH(bool, textLogs);
        QFETCH(QStringList, notices);
        QFETCH(bool, setupTab);
        StandingsFixture f;
        f.addRacer("1|Ann|Lee|1|T");
        f.addRacer("2|Bob|Kay|1|T");
        // Stale figures on racers without any heat must all be reset by the rebuild.
        RaceStoreSql::exec(f.store(), "UPDATE Racers SET R_AVG = 3.5, HEATS_RUN = 2, PLACE = '1'");
        f.session->settings().textLogs = textLogs;
        RaceRecalculation recalc(*f.session);
        QStringList events;
        AverageRecord seen;
        connect(&recalc, &RaceRecalculation::teamNamesRebuilt, this,
                [&](const TeamNameLists& l) { events << "teams:" + l[0].join(','); });
        connect(&recalc, &RaceRecalculation::averageRecordChanged, this, [&](const AverageRecord& a) {
            seen = a;
            events << "record";
        });
        connect(&recalc, &RaceRecalculation::recalculated, this, [&] { events << "captions"; });
        connect(&recalc, &RaceRecalculation::onDeckLaneTextsCleared, this, [&] { events << "ondeck"; });
        // The setup-page request is recorded from the session, not from the recalculation object.
        connect(&recalc.session(), &RaceSession::showPageRequested, this, [&](Page) { events << "setup"; });
        // The wait cursor, with the number of messages shown so far: it comes after the
        // explanation and goes before the completion message.
        BusyRecorder busyRecorder(
            [&](bool busy) { events << (busy ? "busy" : "idle") + QString::number(f.dialogs.shown.size()); });
        // The recorder replaces the session's busy indicator, so each busy/idle switch is logged
        // with the dialog count at that moment.
        recalc.session().setBusyIndicator(&busyRecorder);

        recalc.recalculate(RaceRecalculation::Sender(sender));

        QCOMPARE(f.dialogs.texts("notice"), notices);
        // The busy and idle entries carry 1 when the explanation came first and 0 otherwise. The
        // completion notice is shown only after idle, so it never adds to the count.
        const QString before = QString::number(notices.isEmpty() ? 0 : 1);
        // Signal order: team names, then the record, then the captions, then the on-deck lane
        // texts, all inside the busy span.
        QStringList expected{"busy" + before, "teams:T", "record", "captions", "ondeck", "idle" + before};
        if (setupTab)
            expected << "setup";
        QCOMPARE(events, expected);
        QCOMPARE(f.racerFigures(), (QStringList{"1|Ann|0.0000|0|", "2|Bob|0.0000|0|"}));
        QCOMPARE(seen.laneHeading, QString());
        // With no heat left, the session's record time is cleared.
        QCOMPARE(f.session->RecordTime, std::optional<qint64>());
        QCOMPARE(f.session->CurrentCarNumber, 1);
        const QString logs = f.dir.filePath("Pinewood racers.txt");
        // The text files exist only when the textLogs setting is on.
        QCOMPARE(QFile::exists(logs), textLogs);
        QCOMPARE(QFile::exists(f.dir.filePath("Pinewood heats.txt")), textLogs);
    }

    // The recount of the captions a rebuild asks for shows the rebuild's record; any later
    // recount works it out again, so a result added since is never missed.
    void captionsRecordIsNeverStale()
    {
        StandingsFixture f;
        f.addRacer("1|Ann|Lee|1");
        f.addRacer("2|Bob|Kay|1");
        f.addHeat("1|1|3.2");
        // Both racers are running and car 1 has one heat at 3.2, so the rebuild's record is car
        // 1's.
        RaceRecalculation recalc(*f.session);
        QStringList seen;
        connect(&recalc, &RaceRecalculation::recalculated, this,
                [&] { seen << recalc.currentRecord().recordLine; });
        recalc.recalculate(RaceRecalculation::Sender::Other);
        // A faster result is added after the rebuild, with no recalculation.
        f.addHeat("2|2|3.1");
        seen << recalc.currentRecord().recordLine;
        // timeText with the system locale keeps the expected lines independent of the machine's
        // decimal separator.
        QCOMPARE(seen, (QStringList{
                           "Record - " + Standings::timeText(3.2, QLocale::system()) + "  Car #1  Ann Lee",
                           "Record - " + Standings::timeText(3.1, QLocale::system()) + "  Car #2  Bob Kay"}));
    }

    // A race run result by result with the same arithmetic as the heat-by-heat update, then rebuilt.
    void rebuildAgreesWithHeatByHeatAndWithItself()
    {
        StandingsFixture f;
        // A fixed seed makes the shuffled order and the times the same on every run.
        QRandomGenerator rng(20240601);
        const QStringList teams1{"WEB1", "WEB2", "BEAR"}, teams2{"RED", "BLUE"}, teams3{"", "X"};
        struct Racer
        {
            qint64 id;
            int car;
            bool competing;
            QStringList groups;
            double avg = 0;
            int runs = 0;
        };
        std::vector<Racer> racers;
        for (int i = 0; i < 40; ++i) {
            // Racers with i = 5, 18 and 31 are non-competing, so three racers out of forty.
            const bool competing = i % 13 != 5;
            // The third category alternates between empty and "X", so half the racers have no
            // third team.
            const QStringList g{teams1[i % 3], teams2[(i / 3) % 2], teams3[i % 2]};
            const QString first = (competing ? "R" : ".R") + QString::number(i);
            // Racers with i = 16 and 33 are not running but still run heats here.
            const QString running = i % 17 == 16 ? "0" : "1";
            racers.push_back(
                {f.addRacer(QString("%1|%2|L|%3|%4|%5|%6").arg(i + 1).arg(first, running, g[0], g[1], g[2])),
                 i + 1, competing, g});
        }
        // Team names are fixed once, before any result is written.
        Standings::FixTeamNames(f.store());
        std::map<QString, std::pair<double, int>> teamFigures;
        // About one result in thirty is replaced by this time, as a non-finish.
        const int endTime = 7;
        // Six periods: every racer runs once in each, in an order of its own.
        std::vector<size_t> order;
        // 6 periods × 40 racers gives 240 results. Each period is shuffled on its own, so after
        // period k every racer has exactly k runs.
        for (int period = 0; period < 6; ++period)
            for (size_t i = 0; i < racers.size(); ++i)
                order.push_back(i);
        for (int period = 0; period < 6; ++period)
            std::shuffle(order.begin() + period * 40, order.begin() + (period + 1) * 40, rng);
        int result = 0;
        // One transaction around all 240 inserts and updates, committed below.
        RaceStore::Transaction tx(f.store());
        for (size_t index : order) {
            Racer& r = racers[index];
            ++result;
            // bounded(15000) gives 0 to 14999, so times run from 2.5000 to 3.9999.
            double time = rng.bounded(15000) / 10000.0 + 2.5; // 2.5000 .. 3.9999
            // Rounding to four decimals keeps the double in memory equal to the four-decimal text
            // written into Heats.
            time = std::round(time * 10000) / 10000;
            if (rng.bounded(30) == 0)
                time = endTime;
            // The lane cycles through 1 to 6 by result count.
            f.addHeat(QString("%1|%2|%3").arg(r.car).arg(result % 6 + 1).arg(time, 0, 'f', 4));
            // The same per-heat arithmetic the race uses; the racer row is written with the
            // figures held here.
            r.avg = StandingsMath::nextAverage(r.avg, r.runs, time);
            ++r.runs;
            RaceStoreSql::exec(f.store(), "UPDATE Racers SET R_AVG = ?, HEATS_RUN = ? WHERE RecordID = ?",
                               {r.avg, r.runs, r.id});
            // Non-competing racers add nothing to team figures, matching the rebuild.
            if (!r.competing)
                continue;
            for (int k = 0; k < 3; ++k) {
                if (r.groups[k].isEmpty())
                    continue;
                // The key joins group number and name, so one name in two categories keeps two
                // sets of figures.
                auto& [avg, runs] = teamFigures[QString::number(k + 1) + "|" + r.groups[k]];
                avg = StandingsMath::nextAverage(avg, runs, time);
                ++runs;
                RaceStoreSql::exec(f.store(),
                                   "UPDATE Teams SET T_Avg = ?, Runs = ? WHERE GroupN = ? AND Team = ?",
                                   {avg, runs, QString::number(k + 1), r.groups[k]});
            }
        }
        tx.commit();
        // Places are ranked from the heat-by-heat figures before the snapshot is taken.
        Standings::CalcPlaces(f.store(), 1.0);
        const QStringList heatByHeat = f.exactFigures();

        RaceRecalculation recalc(*f.session);
        // A rebuild from the raw heats must reproduce every figure exactly.
        recalc.recalculate(RaceRecalculation::Sender::Other);
        QCOMPARE(f.exactFigures(), heatByHeat);
        // A second rebuild over its own output must change nothing.
        recalc.recalculate(RaceRecalculation::Sender::Other);
        QCOMPARE(f.exactFigures(), heatByHeat);
        // Counts rows ending in a place, with or without a tie star; at least 30 of the 40 shows
        // the ranking actually ran.
        QVERIFY(heatByHeat.filter(QRegularExpression("\\|\\d+\\*?$")).size() >= 30); // places were given
    }

    void placeLongerThanItsFieldIsNotWrittenAgain()
    {
        // Places past 999 with a tie star ("1000*") are kept in the field's four characters; a
        // second ranking of the same figures must find nothing to write.
        StandingsFixture f;
        {
            RaceStore::Transaction tx(f.store());
            for (int i = 0; i < 1002; ++i) {
                const qint64 id = f.addRacer(QString("%1|R%1|L").arg(i + 1));
                // Averages step by 0.01 s (10 ms), far outside the 1 ms window. Racers 1000 to
                // 1002 are capped at 3.0 + 999 × 0.01 and tie.
                const double avg = 3.0 + std::min(i, 999) * 0.01;
                RaceStoreSql::exec(
                    f.store(),
                    "UPDATE Racers SET NOT_ASSIGNED = 0, R_AVG = ?, HEATS_RUN = 1 WHERE RecordID = ?",
                    {avg, id});
            }
            tx.commit();
        }
        Standings::CalcPlaces(f.store(), 1.0);
        const QStringList first = places(f);
        // The three tied racers share place 1000, and the tie star does not fit the four-character
        // field.
        QCOMPARE(first.mid(998), (QStringList{"999", "1000", "1000", "1000"}));

        // A temporary trigger records every row updated in Racers, so any write by the second
        // ranking would be counted.
        RaceStoreSql::exec(f.store(), "CREATE TEMP TABLE writes (id INTEGER)");
        RaceStoreSql::exec(f.store(), "CREATE TEMP TRIGGER count_writes AFTER UPDATE ON main.Racers "
                                      "BEGIN INSERT INTO writes VALUES (NEW.RecordID); END");
        Standings::CalcPlaces(f.store(), 1.0);
        QCOMPARE(RaceStoreSql::scalar(f.store(), "SELECT count(*) FROM writes").toInt(), 0);
        QCOMPARE(places(f), first);
    }

    // Places from the figures kept heat by heat and from the full rebuild of the raw results.
    void placesAcrossHeatCountsBothWays_data()
    {
        // The expected places are in car order, one per racer.
        QTest::addColumn<QStringList>("heats"); // "car|lane|time"; racers are cars 1, 2, ...
        QTest::addColumn<QStringList>("expected");
        // Car 1 is the fastest at 3.0 but has one heat, so it ranks 3 after the two-heat cars.
        QTest::newRow("a faster racer with a heat fewer")
            << QStringList{"1|1|3.0", "2|1|3.5", "2|2|3.5", "3|1|3.6", "3|2|3.6"}
            << QStringList{"3", "1", "2"};
        // Cars 1 and 2 are 0.5 ms apart and tie at 3* among the one-heat racers; car 3 then takes
        // 5. Cars 4 and 5, with two heats, take 1 and 2.
        QTest::newRow("a tie and a new place among the racers with a heat fewer")
            << QStringList{"1|1|3.0", "2|1|3.0005", "3|1|3.2", "4|1|3.3", "4|2|3.3", "5|1|3.4", "5|2|3.4"}
            << QStringList{"3*", "3*", "5", "1", "2"};
    }

    void placesAcrossHeatCountsBothWays()
    {
        QFETCH(QStringList, heats);
        QFETCH(QStringList, expected);
        StandingsFixture f;
        std::map<int, std::pair<double, int>> figures;
        for (int car = 1; car <= expected.size(); ++car)
            f.addRacer(QString("%1|R%1|L").arg(car));
        for (const QString& h : heats) {
            f.addHeat(h);
            const QStringList p = h.split('|');
            auto& [avg, runs] = figures[p[0].toInt()];
            // Each car's figures are built heat by heat with the race's own arithmetic.
            avg = StandingsMath::nextAverage(avg, runs, p[2].toDouble());
            ++runs;
        }
        for (const auto& [car, fig] : figures)
            RaceStoreSql::exec(f.store(), "UPDATE Racers SET R_AVG = ?, HEATS_RUN = ? WHERE CAR_NUM = ?",
                               {fig.first, fig.second, car});
        Standings::CalcPlaces(f.store(), 1.0);
        QCOMPARE(places(f), expected);

        // Clearing every figure and place forces the rebuild to derive them from Heats alone.
        RaceStoreSql::exec(f.store(), "UPDATE Racers SET R_AVG = 0, HEATS_RUN = 0, PLACE = NULL");
        RaceRecalculation recalc(*f.session);
        // The rebuild reads its window from the settings, set to match the 1.0 used in the first
        // pass.
        f.session->settings().TieTime = 1.0;
        recalc.recalculate(RaceRecalculation::Sender::Other);
        QCOMPARE(places(f), expected);
    }

    void failedRebuildLeavesTheRaceAsItWas()
    {
        StandingsFixture f;
        f.addRacer("1|Ann|Lee|1|T");
        f.addHeat("1|1|3.0");
        // Stale figures that differ from what the single 3.0 heat gives make any partial write
        // visible.
        RaceStoreSql::exec(f.store(), "UPDATE Racers SET R_AVG = 9, HEATS_RUN = 4, PLACE = '3'");
        const QStringList before = f.exactFigures();
        // The trigger aborts every insert into teams.Teams, so the rebuild fails partway, once it
        // reaches team T.
        RaceStoreSql::exec(
            f.store(), "CREATE TEMP TRIGGER refuse BEFORE INSERT ON teams.Teams BEGIN SELECT RAISE(ABORT, "
                       "'disk full'); END");
        RaceRecalculation recalc(*f.session);
        QList<bool> cursor;
        BusyRecorder busyRecorder([&](bool busy) { cursor << busy; });
        recalc.session().setBusyIndicator(&busyRecorder);
        // The failure surfaces as HkError.
        QVERIFY_THROWS_EXCEPTION(HkError, recalc.recalculate(RaceRecalculation::Sender::MenuItem));
        // The busy indicator is switched on and then off again even though the rebuild throws.
        QCOMPARE(cursor, (QList<bool>{true, false})); // the wait cursor is put back
        QCOMPARE(f.exactFigures(), before);
        // Both heat indexes still exist after the failed rebuild.
        QCOMPARE(
            RaceStoreSql::scalar(f.store(), "SELECT count(*) FROM heats.sqlite_master WHERE type = 'index'")
                .toInt(),
            2);
        // Only the explanation was shown; the completion notice never appears.
        QCOMPARE(f.dialogs.texts("notice"), QStringList{RaceRecalculation::explanationText()});
        RaceStoreSql::exec(f.store(), "DROP TRIGGER temp.refuse");
        recalc.recalculate(RaceRecalculation::Sender::Other);
        // Once the trigger is gone, the rebuild gives average 3.0, one heat and place 1.
        QCOMPARE(f.racerFigures(), QStringList{"1|Ann|3.0000|1|1"});
    }

    // A lost index, or one that differs from the descriptor, is rebuilt as the descriptor has it.
    void repairRestoresTheDescriptorsIndexes()
    {
        StandingsFixture f;
        f.addRacer("1|Ann|Lee");
        f.addHeat("1|2|3.0");
        // The lane index is lost and Car_Num is replaced by an index on another column under the
        // same name.
        RaceStoreSql::exec(f.store(), "DROP INDEX heats.lane");
        RaceStoreSql::exec(f.store(), "DROP INDEX heats.Car_Num");
        RaceStoreSql::exec(f.store(), "CREATE INDEX heats.Car_Num ON Heats (TIME)");
        RaceRecalculation recalc(*f.session);
        recalc.recalculate(RaceRecalculation::Sender::Other);
        QSqlQuery q = RaceStoreSql::exec(
            f.store(), "SELECT name, sql FROM heats.sqlite_master WHERE type = 'index' ORDER BY name");
        QStringList indexes;
        while (q.next())
            indexes << q.value(0).toString() + ": " + q.value(1).toString();
        // Both indexes come back with the descriptor's definitions.
        QCOMPARE(indexes, (QStringList{"Car_Num: CREATE INDEX \"Car_Num\" ON Heats (CAR_NUM)",
                                       "lane: CREATE INDEX \"lane\" ON Heats (LANE)"}));
        // The racer figures are still rebuilt after the index repair.
        QCOMPARE(f.racerFigures(), QStringList{"1|Ann|3.0000|1|1"});
    }

    // Found sound once, the results file is checked again as soon as anything changed it.
    void repairChecksResultsAgainOnceChanged_data()
    {
        QTest::addColumn<bool>("otherConnection");
        QTest::newRow("changed by the race's own connection") << false;
        QTest::newRow("changed by another program") << true;
    }

    void repairChecksResultsAgainOnceChanged()
    {
        QFETCH(bool, otherConnection);
        StandingsFixture f;
        f.addRacer("1|Ann|Lee");
        f.addHeat("1|2|3.0");
        RaceRecalculation recalc(*f.session);
        // The first rebuild checks the results file and finds it sound.
        recalc.recalculate(RaceRecalculation::Sender::Other);
        if (otherConnection) {
            // A separate connection opened on the heats file path changes it outside the race's
            // own connection.
            SqlConnection other(OpenRaceRepair::filePathOf(f.store(), "heats"));
            other.exec("DROP INDEX lane");
        } else {
            RaceStoreSql::exec(f.store(), "DROP INDEX heats.lane");
        }
        // The second rebuild must check again and restore the lost index.
        recalc.recalculate(RaceRecalculation::Sender::Other);
        QCOMPARE(RaceStoreSql::scalar(f.store(), "SELECT sql FROM heats.sqlite_master WHERE name = 'lane'")
                     .toString(),
                 QString("CREATE INDEX \"lane\" ON Heats (LANE)"));
    }

    void damagedTableIsReportedByName()
    {
        StandingsFixture f;
        f.addRacer("1|Ann|Lee");
        {
            // 3000 heats make the Heats table span several pages. Each time is 3. followed by the
            // zero-padded count, so 3.0000 to 3.2999.
            RaceStore::Transaction tx(f.store());
            for (int i = 0; i < 3000; ++i)
                f.addHeat(QString("1|%1|3.%2").arg(i % 6 + 1).arg(i, 4, 10, QChar('0')));
            tx.commit();
        }
        // The table's root page number, read from the schema, locates it in the file.
        const qint64 root =
            RaceStoreSql::scalar(f.store(), "SELECT rootpage FROM heats.sqlite_master WHERE name = 'Heats'")
                .toLongLong();
        const qint64 pageSize = RaceStoreSql::scalar(f.store(), "PRAGMA heats.page_size").toLongLong();
        // The race tables are closed so the file can be rewritten directly.
        f.session->CloseRaceTables();
        {
            QFile heats(f.dir.filePath("Pinewood heats.dat"));
            QVERIFY(heats.open(QIODevice::ReadWrite));
            // Page numbers start at 1, so the root page begins at (root - 1) × page size.
            QVERIFY(heats.seek((root - 1) * pageSize));
            // The whole root page is overwritten with one repeated byte.
            heats.write(QByteArray(int(pageSize), '\x7f'));
        }
        // The damaged file is reopened before the rebuild runs.
        f.session->OpenDataFiles("Pinewood");
        RaceRecalculation recalc(*f.session);
        try {
            recalc.recalculate(RaceRecalculation::Sender::Other);
            QFAIL("a damaged table was not reported");
        } catch (const HkError& e) {
            // The message names the damaged file in quotes.
            QVERIFY2(e.message().contains("\"Pinewood heats.dat\" is damaged"), qPrintable(e.message()));
        }
        // The file keeps at least three pages, so it was neither truncated nor recreated.
        QCOMPARE(QFileInfo(f.dir.filePath("Pinewood heats.dat")).size() >= 3 * pageSize, true);
    }
};

// The tests run without a GUI application.
QTEST_GUILESS_MAIN(TestStandings)
#include "test_standings.moc"
