/*
 * Tests store-level operations: text logs, clearing heat data, joining races, importing racers
 * from text files, choosing car numbers, counting and pruning entries, and the Windows-1252
 * converter. Each slot builds a StandingsFixture and scripts the dialog answers in the order the
 * operation asks for them. It then runs the operation, usually through a RaceRecalculation over
 * the fixture's session, and checks stored rows, the notices shown and the files. makeRace builds
 * extra races in the fixture's folder. raceBytes, joined and results read races back, and
 * writeFile puts import files in place.
 */
#include "support/BusyRecorder.h"
#include "support/RaceStoreSql.h"
#include "support/StandingsFixture.h"

#include "core/HkError.h"
#include "core/Links.h"
#include "operations/HeatDataClearing.h"
#include "operations/RaceJoin.h"
#include "operations/RaceRecalculation.h"
#include "operations/RacerEntryOps.h"
#include "operations/RacerImport.h"
#include "standings/Standings.h"
#include "store/Cp1252.h"
#include "store/RaceFiles.h"
#include "store/TextLogs.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStringEncoder>

using Button = Dialogs::Button;

class TestStoreOps : public QObject
{
    Q_OBJECT

private:
    // A race of its own in the fixture's folder: racers "car|first|last|running|g1|g2|g3",
    // results "car|lane|time".
    static void makeRace(StandingsFixture& f, const QString& name, const QStringList& racers,
                         const QStringList& heats)
    {
        // The helper goes on only when createRace returns a false value. The fixture's
        // pinewood.hk2 is then copied as the new race's marker file.
        const DataFolder folder(f.dir.path());
        QVERIFY(!RaceFiles(folder).createRace(name));
        QFile::copy(folder.resolve("pinewood.hk2"), folder.resolve(name + ".hk2"));
        // A separate store opened on the named race, so the writes go into it rather than into the
        // session's open race.
        RaceStore s;
        s.open(folder, name);
        for (const QString& fields : racers)
            s.insertRacer(racerFromFields(fields));
        for (const QString& fields : heats) {
            const QStringList p = fields.split('|');
            // The fields are "car|lane|time". The count is not checked, so each entry must have
            // all three.
            s.insertHeat(p[0].toInt(), p[1].toInt(), p[2].toDouble());
        }
    }

    // SHA-256 over the race's files in raceFiles order, with missing or unreadable files skipped.
    // Equal hashes before and after show the source races were not changed.
    static QByteArray raceBytes(StandingsFixture& f, const QString& name)
    {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        for (const QString& file : RaceFiles::raceFiles(name)) {
            QFile in(DataFolder(f.dir.path()).resolve(file));
            if (in.open(QIODevice::ReadOnly))
                hash.addData(in.readAll());
        }
        return hash.result();
    }

    // "car|first|last|R_AVG|HEATS_RUN" of the open race.
    static QStringList joined(StandingsFixture& f)
    {
        // Racers in car-number order, with the average to four decimals and the heats-run count.
        QStringList out;
        for (const RacerRow& r : f.store().racers(RacerOrder::CarNumber))
            out << QString("%1|%2|%3|%4|%5")
                       .arg(*r.CAR_NUM)
                       .arg(r.FIRST, r.LAST)
                       .arg(r.R_AVG, 0, 'f', 4)
                       .arg(r.HEATS_RUN);
        return out;
    }

    // "car|time" of every result, by car and order recorded.
    static QStringList results(StandingsFixture& f)
    {
        QStringList out;
        for (const HeatRow& h : f.store().heats())
            out << QString("%1|%2").arg(h.CAR_NUM).arg(h.TIME, 0, 'f', 1);
        return out;
    }

    // The open result is not checked. The path is returned either way, and a failed write shows up
    // later as a missing or empty file.
    static QString writeFile(StandingsFixture& f, const QString& name, const QByteArray& bytes)
    {
        const QString path = QDir(f.dir.path()).filePath(name);
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
        return path;
    }

private slots:
    // racerLine writes first, last, padded car number, groups, padded four-decimal average and
    // heats run. heatLine writes the car, lane and time of the last three fields it is given.
    void textLogLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("expected");
        RacerRow ann;
        ann.FIRST = "Ann";
        ann.LAST = "Lee";
        ann.CAR_NUM = 7;
        ann.GROUP1 = "A1";
        ann.R_AVG = 3.25;
        ann.HEATS_RUN = 4;
        QTest::newRow("racer") << TextLogs::racerLine(ann) << "Ann,Lee, 7, A1, , ,  3.2500,4";
        QTest::newRow("result") << TextLogs::heatLine({0, 12, 3, 12.3456}) << "12,  3,12.3456";
        // A whole-number time is still printed with four decimals, in the same padded field.
        QTest::newRow("non-finish") << TextLogs::heatLine({0, 4, 6, 7}) << "4,  6, 7.0000";
    }

    void textLogLines()
    {
        QFETCH(QString, line);
        QFETCH(QString, expected);
        QCOMPARE(line, expected);
    }

    // Group row 1 named "Den" becomes the fourth header column. Car 3 is not running and is left
    // out. Car 2 averages (3.5 + 3.0) / 2 = 3.25 over 2 heats.
    void textLogFiles()
    {
        StandingsFixture f;
        f.store().group().setName(1, "Den");
        f.addRacer("2|Bob|Kay|1|D1");
        f.addRacer("1|Ann|Lee|1|D2");
        f.addRacer("3|Cy|Ng|0");
        f.addHeat("2|1|3.5");
        f.addHeat("1|2|3.25");
        f.addHeat("2|3|3.0");
        Standings::CalcRacerAverages(f.store());
        // Car 2 is seated in the schedule, which must not drop it from the log.
        RaceStoreSql::exec(f.store(), "UPDATE Racers SET NOT_ASSIGNED = 0 WHERE CAR_NUM = 2");
        TextLogs::WriteTextLogs(f.store(), DataFolder(f.dir.path()));
        QFile racers(f.dir.filePath("Pinewood racers.txt")), heats(f.dir.filePath("Pinewood heats.txt"));
        QVERIFY(racers.open(QIODevice::ReadOnly) && heats.open(QIODevice::ReadOnly));
        QCOMPARE(racers.readAll(),
                 QByteArray("LastName, FirstName, CarNum,Den, GroupB, GroupC, Misc, AvgTime, HeatsRun\r\n"
                            "Bob,Kay, 2, D1, , ,  3.2500,2\r\n"
                            "Ann,Lee, 1, D2, , ,  3.2500,1\r\n"));
        // Results are grouped by car, each car's in the order recorded.
        QCOMPARE(heats.readAll(), QByteArray("CarNum, Lane - in order run, Time\r\n"
                                             "1,  2, 3.2500\r\n"
                                             "2,  1, 3.5000\r\n"
                                             "2,  3, 3.0000\r\n"));
        // Nothing running and nothing run: the headers alone, and no temporary file left behind.
        RaceStoreSql::exec(f.store(), "UPDATE Racers SET RUNNING = 0");
        RaceStoreSql::exec(f.store(), "DELETE FROM Heats");
        TextLogs::WriteTextLogs(f.store(), DataFolder(f.dir.path()));
        // The "*.txt*" pattern would also match a leftover temporary file beside the two logs.
        QCOMPARE(QDir(f.dir.path()).entryList({"*.txt*"}, QDir::Files).size(), 2);
        racers.seek(0);
        // A fresh QFile reads the size from disk, and only the racer header line must remain.
        QCOMPARE(
            QFile(racers.fileName()).size(),
            qint64(QByteArray("LastName, FirstName, CarNum,Den, GroupB, GroupC, Misc, AvgTime, HeatsRun\r\n")
                       .size()));
    }

    // Each toggle returns the new state and shows its own notice.
    void textLogSwitch()
    {
        StandingsFixture f;
        QVERIFY(f.session->toggleTextLogs());
        QVERIFY(f.session->settings().textLogs);
        QVERIFY(!f.session->toggleTextLogs());
        QCOMPARE(f.dialogs.texts("notice"),
                 (QStringList{
                     "Text logs of the Racer and Heat data will be created\nautomatically after each heat. "
                     "This process can slow\nsome computers.",
                     "Text log files have been turned off."}));
    }

    void startOver_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes") << int(Button::Yes);
        QTest::newRow("no") << int(Button::No);
    }

    void startOver()
    {
        QFETCH(int, answer);
        StandingsFixture f;
        f.addRacer("1|Ann|Lee|1|T");
        f.addHeat("1|1|3.0");
        RaceRecalculation(*f.session).recalculate(RaceRecalculation::Sender::Other);
        // Seats the racer so the test can see that start-over resets NOT_ASSIGNED but keeps the
        // heat and lane fields.
        RaceStoreSql::exec(f.store(), "UPDATE Racers SET NOT_ASSIGNED = 0, HEAT = 2, LANE = 3");
        const QStringList before = f.exactFigures();
        f.dialogs.answer(Button(answer));
        const bool yes = Button(answer) == Button::Yes;
        RaceRecalculation recalc(*f.session);
        QCOMPARE(HeatDataClearing::startOver(recalc), yes);
        QCOMPARE(f.dialogs.texts("confirm"),
                 QStringList{
                     "Confirm erase ALL previous Pinewood HEAT DATA.\nThis will leave the racer's names and "
                     "related data intact\nIn effect this is a \"Start Over!\" command."});
        QCOMPARE(f.dialogs.buttonSets.first(), (QList<Button>{Button::Yes, Button::No}));
        // One stray Enter keeps the results.
        QCOMPARE(f.dialogs.defaultButtons, QList<std::optional<Button>>{Button::No});
        if (!yes) {
            QCOMPARE(f.exactFigures(), before);
            return;
        }
        // The racer keeps its name and loses its average and heats run.
        QCOMPARE(f.racerFigures(), QStringList{"1|Ann|0.0000|0|"});
        QCOMPARE(RaceStoreSql::scalar(f.store(), "SELECT count(*) FROM Heats").toInt(), 0);
        const RacerRow r = f.store().racers().front();
        QCOMPARE(r.NOT_ASSIGNED, std::optional<bool>(true));
        QCOMPARE(r.HEAT, std::optional<int>(2)); // the schedule fields stay
        QCOMPARE(f.store().teams().front().Runs, 0);
        QCOMPARE(f.session->RecordTime, std::optional<qint64>());
        // The recount that follows shows no record, until a result is stored again.
        QStringList lines;
        // Collects each record line the recalculation announces.
        connect(&recalc, &RaceRecalculation::averageRecordChanged, this,
                [&](const AverageRecord& record) { lines << record.recordLine; });
        recalc.refreshRecord();
        QCOMPARE(f.session->RecordTime, std::optional<qint64>());
        f.addHeat("1|2|3.5");
        recalc.refreshRecord();
        // "Record -" with no result, then the 3.5 once it is stored.
        QCOMPARE(lines, (QStringList{"Record -", "Record -  3.5000  Car #1  Ann Lee"}));
        // 3.5 seconds is held as 35000, so the record is kept in ten-thousandths of a second.
        QCOMPARE(f.session->RecordTime, std::optional<qint64>(35000));
    }

    void clearThisPeriod_data()
    {
        // An empty heat means the racer is not seated, and the setup below clears both heat and
        // lane.
        QTest::addColumn<QStringList>("racers"); // "car|running|notAssigned|heat"
        QTest::addColumn<QStringList>("heats");  // "car|lane|time"
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QStringList>("after"); // "car|time" by car, order recorded
        const QString keep = "\nThis will leave the racer's names and previous periods intact.";
        // Cars 3 and 4 are still seated in heats 7 and 8, and car 5 is not running. The expected
        // list shows which results survive the clear.
        QTest::newRow("in the middle of period 3")
            << QStringList{"1|1|1|", "2|1|1|", "3|1|0|7", "4|1|0|8", "5|0|1|"}
            << QStringList{"1|1|3.1", "2|2|3.2", "3|3|3.3", "4|4|3.4", "5|1|3.5", "1|2|4.1", "2|3|4.2",
                           "3|4|4.3", "4|1|4.4", "5|2|4.5", "1|3|5.1", "2|4|5.2", "5|3|5.5", "5|4|6.5"}
            << int(Button::Yes)
            << "Confirm erase ALL Pinewood HEAT DATA for period 3\nand any remaining scheduled heats if they "
               "exist." +
                   keep
            << QStringList{"1|3.1", "1|4.1", "2|3.2", "2|4.2", "3|3.3", "3|4.3",
                           "4|3.4", "4|4.4", "5|3.5", "5|4.5", "5|6.5"};
        // Every racer is seated and each has one result, so the question names the schedule of Set
        // 1, Period 2, and the results stay.
        QTest::newRow("only a schedule")
            << QStringList{"1|1|0|1", "2|1|0|1"} << QStringList{"1|1|3.1", "2|2|3.2"} << int(Button::Yes)
            << "Confirm erase the Pinewood Heat Schedule for Set 1, Period 2." + keep
            << QStringList{"1|3.1", "2|3.2"};
        // With no result stored, the question speaks of period 0.
        QTest::newRow("no heat run yet: period 0")
            << QStringList{"1|1|1|", "2|1|0|1"} << QStringList{} << int(Button::Yes)
            << "Confirm erase ALL Pinewood HEAT DATA for period 0\nand any remaining scheduled heats if they "
               "exist." +
                   keep
            << QStringList{};
        // Answering No keeps the result and every figure.
        QTest::newRow("declined")
            << QStringList{"1|1|1|", "2|1|0|1"} << QStringList{"1|1|3.1"} << int(Button::No)
            << "Confirm erase ALL Pinewood HEAT DATA for period 1\nand any remaining scheduled "
               "heats if they exist." +
                   keep
            << QStringList{"1|3.1"};
    }

    void clearThisPeriod()
    {
        QFETCH(QStringList, racers);
        QFETCH(QStringList, heats);
        QFETCH(int, answer);
        QFETCH(QString, question);
        QFETCH(QStringList, after);
        StandingsFixture f;
        for (const QString& r : racers)
            f.addRacer(r.section('|', 0, 0) + "|R|L|" + r.section('|', 1, 1));
        for (const QString& h : heats)
            f.addHeat(h);
        Standings::CalcRacerAverages(f.store());
        // A blank heat clears both heat and lane. Otherwise the racer is seated in that heat, in
        // lane 1.
        for (const QString& r : racers)
            RaceStoreSql::exec(
                f.store(), "UPDATE Racers SET NOT_ASSIGNED = ?, HEAT = ?, LANE = ? WHERE CAR_NUM = ?",
                {r.section('|', 2, 2).toInt(),
                 r.section('|', 3, 3).isEmpty() ? QVariant() : QVariant(r.section('|', 3, 3).toInt()),
                 r.section('|', 3, 3).isEmpty() ? QVariant() : QVariant(1), r.section('|', 0, 0).toInt()});
        const QStringList before = f.exactFigures();
        RaceRecalculation recalc(*f.session);
        bool setup = false;
        // Set true when the operation asks for a page, which must happen only on Yes.
        connect(&recalc.session(), &RaceSession::showPageRequested, this, [&](Page) { setup = true; });
        f.dialogs.answer(Button(answer));
        const bool yes = Button(answer) == Button::Yes;
        QCOMPARE(HeatDataClearing::clearThisPeriod(recalc, 1, 2), yes);
        QCOMPARE(f.dialogs.texts("confirm"), QStringList{question});
        QCOMPARE(f.dialogs.defaultButtons, QList<std::optional<Button>>{Button::No});
        QCOMPARE(results(f), after);
        QCOMPARE(setup, yes);
        if (!yes) {
            QCOMPARE(f.exactFigures(), before);
            return;
        }
        for (const RacerRow& r : f.store().racers()) {
            QVERIFY(!r.HEAT && !r.LANE);
            QCOMPARE(r.NOT_ASSIGNED, std::optional<bool>(true));
            // HEATS_RUN must equal the number of the car's surviving results. The "^car\|" pattern
            // stops car 1 from matching results of car 10 and above.
            QCOMPARE(r.HEATS_RUN,
                     int(after.filter(QRegularExpression(QString("^%1\\|").arg(*r.CAR_NUM))).size()));
        }
    }

    void joinTwoRacesIntoANewOne()
    {
        StandingsFixture f;
        // The script answers Yes, then names the new race, then picks both sources.
        makeRace(f, "RaceA", {"1|Tom|Lee", "2|Ann|Fox"}, {"1|1|3.0", "2|2|3.2"});
        makeRace(f, "RaceB", {"3|Cy|Ng", "2|Bob|Fox"}, {"2|1|3.6", "3|2|3.3"});
        const QByteArray a = raceBytes(f, "RaceA"), b = raceBytes(f, "RaceB");
        f.dialogs.answer(Button::Yes)
            .answerInput("RaceC")
            .answerFiles({f.dir.filePath("RaceA.hk2"), f.dir.filePath("RaceB.hk2")});
        RaceRecalculation recalc(*f.session);
        RaceJoin::join(recalc);
        QCOMPARE(f.session->RaceName(), QString("RaceC"));
        // Car 2 is in both races: first names are joined with "/", the shared last name appears
        // once, and the average is (3.2 + 3.6) / 2 = 3.4 over 2 heats.
        QCOMPARE(joined(f),
                 (QStringList{"1|Tom|Lee|3.0000|1", "2|Ann/Bob|Fox|3.4000|2", "3|Cy|Ng|3.3000|1"}));
        QCOMPARE(f.dialogs.texts("notice"), QStringList{});
        QCOMPARE(f.dialogs.fileDialogs.first().title, QString("Join Multiple Data Sets."));
        QCOMPARE(f.dialogs.fileDialogs.first().filter, QString("HK (*.hk2)|*.hk2"));
        // Every scripted answer was used, so the join asked nothing more and nothing less.
        QVERIFY(f.dialogs.scriptDone());
        // The source races hash the same as before the join.
        QCOMPARE(raceBytes(f, "RaceA"), a);
        QCOMPARE(raceBytes(f, "RaceB"), b);
        // The results keep car-number order, each car's in the order recorded.
        QCOMPARE(results(f), (QStringList{"1|3.0", "2|3.2", "2|3.6", "3|3.3"}));
    }

    void joinMergesEveryRepeatedCarNumber()
    {
        StandingsFixture f;
        // Car 5 is in all three races and car 6 in two, so every repeat must merge.
        makeRace(f, "RaceA", {"5|Tom|Lee", "6|Al|Ray"}, {});
        makeRace(f, "RaceB", {"5|Ann|Kim"}, {});
        makeRace(f, "RaceD", {"5|Sue|Lee", "6|Al|Ray"}, {});
        f.dialogs.answer(Button::Yes)
            .answerInput("RaceC")
            .answerFiles(
                {f.dir.filePath("RaceA.hk2"), f.dir.filePath("RaceB.hk2"), f.dir.filePath("RaceD.hk2")});
        RaceRecalculation recalc(*f.session);
        RaceJoin::join(recalc);
        // Differing last names are joined too. Car 6's first names are joined even though they
        // match, while its one last name appears once.
        QCOMPARE(joined(f), (QStringList{"5|Tom/Ann/Sue|Lee/Kim/Lee|0.0000|0", "6|Al/Al|Ray|0.0000|0"}));
    }

    void joinRefusals_data()
    {
        QTest::addColumn<bool>("targetExists");
        QTest::addColumn<QStringList>("picked");
        QTest::addColumn<QStringList>("notices");
        QTest::addColumn<QString>("openAfter");
        QTest::addColumn<QStringList>("racersAfter");
        // A single race into a new name is refused, and the race that was open stays open.
        QTest::newRow("one race into a new name is refused")
            << false << QStringList{"RaceA.hk2"}
            << QStringList{"You must have at least two existing races to join."} << "Pinewood"
            << QStringList{};
        // A single race joined into an existing RaceT adds its racers to Zoe.
        QTest::newRow("one race into an existing one is joined")
            << true << QStringList{"RaceA.hk2"} << QStringList{} << "RaceT"
            << QStringList{"1|Tom|Lee|3.0000|1", "9|Zoe|Day|0.0000|0"};
        // Picking the target itself beside RaceA gives the same racers as picking RaceA alone.
        QTest::newRow("the target among the sources adds nothing")
            << true << QStringList{"RACET.hk2", "RaceA.hk2"} << QStringList{} << "RaceT"
            << QStringList{"1|Tom|Lee|3.0000|1", "9|Zoe|Day|0.0000|0"};
        // Two races without racers still open RaceT, with a notice that it starts empty.
        QTest::newRow("races without racers")
            << false << QStringList{"Empty1.hk2", "Empty2.hk2"}
            << QStringList{"        No file has any racers!!!\nYou are beginning racing with no entries."}
            << "RaceT" << QStringList{};
    }

    void joinRefusals()
    {
        QFETCH(bool, targetExists);
        QFETCH(QStringList, picked);
        QFETCH(QStringList, notices);
        QFETCH(QString, openAfter);
        QFETCH(QStringList, racersAfter);
        StandingsFixture f;
        makeRace(f, "RaceA", {"1|Tom|Lee"}, {"1|1|3.0"});
        makeRace(f, "Empty1", {}, {});
        makeRace(f, "Empty2", {}, {});
        if (targetExists)
            makeRace(f, "RaceT", {"9|Zoe|Day"}, {});
        QStringList paths;
        for (const QString& p : picked)
            paths << f.dir.filePath(p);
        f.dialogs.answer(Button::Yes).answerInput("RaceT").answerFiles(paths);
        // An existing target asks one more question, answered Ok.
        if (targetExists)
            f.dialogs.answer(Button::Ok);
        RaceRecalculation recalc(*f.session);
        RaceJoin::join(recalc);
        QCOMPARE(f.dialogs.texts("notice"), notices);
        QCOMPARE(f.session->RaceName(), openAfter);
        QCOMPARE(joined(f), racersAfter);
        QVERIFY(f.dialogs.scriptDone());
    }

    void failedJoinLeavesTheRaceAsItWas_data()
    {
        QTest::addColumn<bool>("targetExists");
        QTest::addColumn<bool>("tablesLeft"); // the target's table files are there, its marker is not
        QTest::newRow("into an existing race") << true << true;
        QTest::newRow("into a new race") << false << false;
        QTest::newRow("into the tables of a race without marker") << false << true;
    }

    // RaceB's heats file is removed, the only fault put in, so the join throws HkError. The busy
    // indicator must go on and then off, and Pinewood must be open again.
    void failedJoinLeavesTheRaceAsItWas()
    {
        QFETCH(bool, targetExists);
        QFETCH(bool, tablesLeft);
        StandingsFixture f;
        makeRace(f, "RaceA", {"1|Tom|Lee"}, {"1|1|3.0"});
        makeRace(f, "RaceB", {"2|Ann|Fox"}, {});
        if (tablesLeft)
            makeRace(f, "RaceT", {"9|Zoe|Day"}, {});
        if (!targetExists)
            QFile::remove(DataFolder(f.dir.path()).resolve("RaceT.hk2"));
        QFile::remove(DataFolder(f.dir.path()).resolve("RaceB heats.dat"));
        f.dialogs.answer(Button::Yes)
            .answerInput("RaceT")
            .answerFiles({f.dir.filePath("RaceA.hk2"), f.dir.filePath("RaceB.hk2")});
        if (targetExists)
            f.dialogs.answer(Button::Ok);
        RaceRecalculation recalc(*f.session);
        QList<bool> cursor;
        // Records each change of the busy indicator in order.
        BusyRecorder busyRecorder([&](bool busy) { cursor << busy; });
        recalc.session().setBusyIndicator(&busyRecorder);
        QVERIFY_THROWS_EXCEPTION(HkError, RaceJoin::join(recalc));
        QCOMPARE(cursor, (QList<bool>{true, false}));
        // The race that was open is open again; what the join made is gone, what was there stays.
        QCOMPARE(f.session->RaceName(), QString("Pinewood"));
        // The marker file of RaceT exists afterwards only if it existed before.
        QCOMPARE(RaceFiles(DataFolder(f.dir.path())).exists("RaceT"), targetExists);
        // The first eight files of RaceT exist afterwards exactly when they existed before.
        for (const QString& file : RaceFiles::raceFiles("RaceT").mid(0, 8))
            QCOMPARE(QFile::exists(DataFolder(f.dir.path()).resolve(file)), tablesLeft);
        if (!tablesLeft)
            return;
        // Restores a marker so the left tables can be opened and checked as untouched.
        QFile::copy(DataFolder(f.dir.path()).resolve("pinewood.hk2"), f.dir.filePath("RaceT.hk2"));
        f.session->OpenDataFiles("RaceT");
        QCOMPARE(joined(f), QStringList{"9|Zoe|Day|0.0000|0"});
        QCOMPARE(results(f), QStringList{});
    }

    void importLines_data()
    {
        QTest::addColumn<QStringList>("existing"); // car numbers of racers already there
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("added"); // "car|first|last|g1|g2|g3|misc"
        QTest::addColumn<QString>("totals");
        // Fields read first, last, three groups, misc and car number. Groups come out in upper
        // case.
        QTest::newRow("a full line") << QStringList{} << QByteArray("Ann,Lee,web1,,,Speedy,12\r\n")
                                     << QStringList{"12|Ann|Lee|WEB1|||Speedy"}
                                     << "Total Racers added:  1\nFirst Car Number:  12\nLast Car Number:  12";
        // 12 is taken, so the racer gets 13.
        QTest::newRow("the wished number is taken")
            << QStringList{"12"} << QByteArray("Ann,Lee,web1,,,Speedy,12")
            << QStringList{"13|Ann|Lee|WEB1|||Speedy"}
            << "Total Racers added:  1\nFirst Car Number:  13\nLast Car Number:  13";
        // A line without a last name adds no racer.
        QTest::newRow("no last name: skipped")
            << QStringList{"4"} << QByteArray("Ann,,A\n") << QStringList{}
            << "Total Racers added:  0\nFirst Car Number:  1\nLast Car Number:  4";
        // Quotes and apostrophes are stripped from every field, and the car number is trimmed.
        QTest::newRow("quotes and apostrophes go")
            << QStringList{} << QByteArray("\"Ann\",'Lee',x,\"y\",'z',\"Fast car\",' 7 '")
            << QStringList{"7|Ann|Lee|X|Y|Z|Fast car"}
            << "Total Racers added:  1\nFirst Car Number:  7\nLast Car Number:  7";
        // The quoted comma still splits, so every later field moves one place: " Jr" becomes group
        // 1 " JR" with its space, and "g" becomes group 2.
        QTest::newRow("a comma inside quotes still splits")
            << QStringList{} << QByteArray("Ann,\"Lee, Jr\",g,,,3") << QStringList{"3|Ann|Lee| JR|G||"}
            << "Total Racers added:  1\nFirst Car Number:  3\nLast Car Number:  3";
        QTest::newRow("an empty race numbers from 1")
            << QStringList{} << QByteArray("A,B\nC,D\n") << QStringList{"1|A|B||||", "2|C|D||||"}
            << "Total Racers added:  2\nFirst Car Number:  1\nLast Car Number:  2";
        // CurrentCarNumber is 21. Wished 20 is free, then numbering goes on after 20: 21 is taken,
        // so the next racers get 22 and 23.
        QTest::newRow("numbers follow the racer added last")
            << QStringList{"21"} << QByteArray("A,B,,,,,20\nC,D\nE,F,,,,,\n")
            << QStringList{"20|A|B||||", "22|C|D||||", "23|E|F||||"}
            << "Total Racers added:  3\nFirst Car Number:  20\nLast Car Number:  23";
        // The first name is cut to 15 characters and group 1 to 5.
        QTest::newRow("fields are cut to the store's sizes")
            << QStringList{} << QByteArray("Maximiliana-Theresa,Lee,abcdefg,,,,5")
            << QStringList{"5|Maximiliana-The|Lee|ABCDE|||"}
            << "Total Racers added:  1\nFirst Car Number:  5\nLast Car Number:  5";
        // Bytes that are not valid UTF-8 are read as the Windows code page.
        QTest::newRow("Windows code page")
            << QStringList{} << QByteArray("Jos\xe9,M\x9cller,\x80uro,,,,1")
            << QStringList{QString::fromUtf8("1|José|Mœller|€URO|||")}
            << "Total Racers added:  1\nFirst Car Number:  1\nLast Car Number:  1";
        // A UTF-8 byte-order mark is dropped, not kept in the first name.
        QTest::newRow("UTF-8") << QStringList{} << QByteArray("\xef\xbb\xbfJos\xc3\xa9,L\xc3\xbc,,,,,1")
                               << QStringList{QString::fromUtf8("1|José|Lü||||")}
                               << "Total Racers added:  1\nFirst Car Number:  1\nLast Car Number:  1";
        // 0xDF00 has no high surrogate before it: it must not swallow the "x" after it.
        QTest::newRow("UTF-16 with a lone surrogate")
            << QStringList{}
            << QByteArray("\xff\xfe"
                          "A\0"
                          "\0\xdf"
                          "x\0"
                          ",\0"
                          "B\0"
                          "\r\0\n\0",
                          16)
            << QStringList{QString::fromUtf8("1|A\uFFFDx|B||||")}
            << "Total Racers added:  1\nFirst Car Number:  1\nLast Car Number:  1";
        // A name starting with U+FFFE was stored byte-swapped; a byte-order mark of a second
        // file joined on is no part of the name after it.
        QTest::newRow("UTF-16 with U+FFFE and a second byte-order mark")
            << QStringList{}
            << QByteArray("\xff\xfe"
                          "\xfe\xff"
                          "A\0"
                          ",\0"
                          "B\0"
                          "\n\0"
                          "\xff\xfe"
                          "C\0"
                          ",\0"
                          "D\0",
                          20)
            << QStringList{QString::fromUtf8("1|\uFFFDA|B||||"), "2|C|D||||"}
            << "Total Racers added:  2\nFirst Car Number:  1\nLast Car Number:  2";
        // Adds one row for each UTF-16 byte order, each encoded with a byte-order mark.
        for (const auto& [name, encoding] : {std::pair{"UTF-16 little-endian", QStringConverter::Utf16LE},
                                             std::pair{"UTF-16 big-endian", QStringConverter::Utf16BE}}) {
            QStringEncoder encode(encoding, QStringConverter::Flag::WriteBom);
            QTest::newRow(name) << QStringList{}
                                << QByteArray(encode(QString::fromUtf8("José,Lü,,,,,1\r\nAnn,Lee\r\n")))
                                << QStringList{QString::fromUtf8("1|José|Lü||||"), "2|Ann|Lee||||"}
                                << "Total Racers added:  2\nFirst Car Number:  1\nLast Car Number:  2";
        }
        QTest::newRow("lines ended by CR alone")
            << QStringList{} << QByteArray("A,B\rC,D\r") << QStringList{"1|A|B||||", "2|C|D||||"}
            << "Total Racers added:  2\nFirst Car Number:  1\nLast Car Number:  2";
        QTest::newRow("every kind of line end")
            << QStringList{} << QByteArray("A,B\r\nC,D\rE,F\nG,H")
            << QStringList{"1|A|B||||", "2|C|D||||", "3|E|F||||", "4|G|H||||"}
            << "Total Racers added:  4\nFirst Car Number:  1\nLast Car Number:  4";
        // The emoji is kept whole in the first name. In the last name, the final "e" with its
        // combining accent is dropped together.
        QTest::newRow("a cut never splits a character")
            << QStringList{} << QByteArray("Maximiliana-Th\xf0\x9f\x98\x80x,Abcdefghijklmne\xcc\x81,,,,,5")
            << QStringList{QString::fromUtf8("5|Maximiliana-Th😀|Abcdefghijklmn||||")}
            << "Total Racers added:  1\nFirst Car Number:  5\nLast Car Number:  5";
        // An "e" with 16 accents is 17 UTF-16 units, and 15 are kept: the "e" and 14 accents.
        QTest::newRow("a first letter with more accents than the field holds")
            << QStringList{} << (QByteArray("e") + QByteArray("\xcc\x81").repeated(16) + ",Ng,,,,,7")
            << QStringList{"7|" + QString::fromUtf8("e") + QString(QChar(0x0301)).repeated(14) + "|Ng||||"}
            << "Total Racers added:  1\nFirst Car Number:  7\nLast Car Number:  7";
        // 2147483647, 99999999999 and 100000 are all refused as car numbers. With 4 taken, the
        // four racers get 5 to 8.
        QTest::newRow("wished numbers no car can carry take the next free one")
            << QStringList{"4"}
            << QByteArray("A,B,,,,,2147483647\nC,D,,,,,2147483647\nE,F,,,,,99999999999\nG,H,,,,,100000\n")
            << QStringList{"5|A|B||||", "6|C|D||||", "7|E|F||||", "8|G|H||||"}
            << "Total Racers added:  4\nFirst Car Number:  5\nLast Car Number:  8";
        // The first 99999 is free. The second finds it taken and wraps to the lowest free number,
        // 2, since 1 is taken. The totals list numbers in the order added.
        QTest::newRow("past the highest car number, on from the lowest free")
            << QStringList{"1"} << QByteArray("A,B,,,,,99999\nC,D,,,,,99999\n")
            << QStringList{"2|C|D||||", "99999|A|B||||"}
            << "Total Racers added:  2\nFirst Car Number:  99999\nLast Car Number:  2";
    }

    void importLines()
    {
        QFETCH(QStringList, existing);
        QFETCH(QByteArray, file);
        QFETCH(QStringList, added);
        QFETCH(QString, totals);
        StandingsFixture f;
        for (const QString& car : existing)
            f.addRacer(car + "|Old|One");
        // Numbering starts from the first existing car, or from 0 in an empty race.
        f.session->CurrentCarNumber = existing.isEmpty() ? 0 : existing.first().toInt();
        const QString path = writeFile(f, "list.txt", file);
        f.dialogs.answerFile(path);
        RaceRecalculation recalc(*f.session);
        bool setup = false;
        connect(&recalc.session(), &RaceSession::showPageRequested, this, [&](Page) { setup = true; });
        // The second argument runs when the import exits early, and nothing is expected of it
        // here.
        const RacerImport::Outcome out = RacerImport::importFile(recalc, [] {});
        QVERIFY(out.ran && setup);
        QCOMPARE(f.dialogs.texts("notice"), (QStringList{RacerImport::openingNotice(), totals}));
        QVERIFY(RacerImport::openingNotice().endsWith("\nor " + Links::importPage()));
        QCOMPARE(f.dialogs.fileDialogs.first().title, QString("Import Racers from Text File"));
        QCOMPARE(f.dialogs.fileDialogs.first().filter, QString("Text (*.txt)|*.txt;*.csv"));
        QStringList got;
        for (const RacerRow& r : f.store().racers(RacerOrder::CarNumber)) {
            if (r.FIRST == "Old")
                continue;
            // Every imported racer is running and not yet seated.
            QVERIFY(r.RUNNING);
            QCOMPARE(r.NOT_ASSIGNED, std::optional<bool>(true));
            got << QStringList{QString::number(*r.CAR_NUM),
                               r.FIRST,
                               r.LAST,
                               r.GROUP1,
                               r.GROUP2,
                               r.GROUP3,
                               r.MISC}
                       .join('|');
        }
        QCOMPARE(got, added);
        // No racer may end up with car number 0.
        QCOMPARE(RaceStoreSql::scalar(f.store(), "SELECT count(*) FROM Racers WHERE CAR_NUM = 0").toInt(), 0);
    }

    void importStopsAtABadCarNumber()
    {
        StandingsFixture f;
        // A result for car 2 is stored before the import, so the rebuild gives car 2 figures.
        f.addHeat("2|1|3.0");
        const QString path = writeFile(f, "list.csv", "A,B,,,,,1\nC,D,,,,,2\nE,F,,,,,two\nG,H,,,,,4\nI,J\n");
        f.dialogs.answerFile(path);
        RaceRecalculation recalc(*f.session);
        // The entry counters are refreshed once the racers are in, before the totals are shown.
        QStringList counted;
        const RacerImport::Outcome out = RacerImport::importFile(
            recalc, [] {},
            [&] {
                counted << QString("%1 racers, %2 notices")
                               .arg(f.store().racerCount())
                               .arg(f.dialogs.texts("notice").size());
            });
        // When counted, two racers are in and two notices shown: the opening notice and the stop
        // notice, but not yet the totals.
        QCOMPARE(counted, QStringList{"2 racers, 2 notices"});
        QCOMPARE(out.added, 2);
        QCOMPARE(
            f.dialogs.texts("notice"),
            (QStringList{RacerImport::openingNotice(),
                         "The import stopped at line 3: its car number is not a whole number.\nE,F,,,,,two\n"
                         "The racers before this line have been added.",
                         "Total Racers added:  2\nFirst Car Number:  1\nLast Car Number:  2"}));
        // The rebuild ran over the racers that were added.
        QCOMPARE(f.racerFigures(), (QStringList{"1|A|0.0000|0|", "2|C|3.0000|1|1"}));
    }

    void importRefusals_data()
    {
        // A null QByteArray means the file is not written at all. An empty one is written as an
        // empty file.
        QTest::addColumn<QByteArray>("file"); // empty: no such file
        QTest::addColumn<QString>("notice");
        QTest::newRow("no comma in the first line")
            << QByteArray("Ann Lee\nBob,Kay\n")
            << "That file does not appear to be a\ncomma delimited text file of racers.";
        QTest::newRow("an empty file")
            << QByteArray("") << "That file does not appear to be a\ncomma delimited text file of racers.";
        QTest::newRow("no such file") << QByteArray() << "Operation failed. Cannot find %1";
    }

    void importRefusals()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, notice);
        StandingsFixture f;
        f.addRacer("1|Keep|Me");
        // A null file leaves the path pointing at a file that does not exist.
        const QString path = file.isNull() ? f.dir.filePath("gone.txt") : writeFile(f, "list.txt", file);
        f.dialogs.answerFile(path);
        RaceRecalculation recalc(*f.session);
        bool exited = false;
        const RacerImport::Outcome out = RacerImport::importFile(recalc, [&] { exited = true; });
        QVERIFY(exited && !out.ran);
        QCOMPARE(f.dialogs.texts("notice"), (QStringList{RacerImport::openingNotice(),
                                                         notice.contains("%1") ? notice.arg(path) : notice}));
        // The racer already there is the only one.
        QCOMPARE(f.store().racerCount(), 1);
    }

    // The size is judged before reading: a file at the limit is read (and refused for what it
    // holds), one byte more is refused by its name and size alone.
    void importSizeLimit_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("read");
        // At the limit the file is read and refused for its content. One byte more is refused by
        // size alone.
        QTest::newRow("at the limit") << RacerImport::kMaxFileBytes << true;
        QTest::newRow("one byte over") << RacerImport::kMaxFileBytes + 1 << false;
    }

    void importSizeLimit()
    {
        QFETCH(qint64, size);
        QFETCH(bool, read);
        StandingsFixture f;
        const QString path = writeFile(f, "huge.txt", "Ann Lee\n");
        // After the resize, the first line still reads "Ann Lee", which has no comma, so a file
        // that is read is refused for its content.
        QVERIFY(QFile::resize(path, size)); // sparse: no time spent writing it
        f.dialogs.answerFile(path);
        RaceRecalculation recalc(*f.session);
        const RacerImport::Outcome out = RacerImport::importFile(recalc, [] {});
        QVERIFY(!out.ran);
        const QString refusal =
            read ? "That file does not appear to be a\ncomma delimited text file of racers."
                 : QString("The file %1 is 10.0 MB (10485761 bytes).\nA list of racers is far smaller: files "
                           "over 10 MB are not imported.")
                       .arg(path);
        QCOMPARE(f.dialogs.texts("notice"), (QStringList{RacerImport::openingNotice(), refusal}));
        QCOMPARE(f.store().racerCount(), 0);
    }

    void nextFreeCarNumber_data()
    {
        // taken gives the car numbers in the race, own the current racer's number (-1 for none),
        // and start where the search begins.
        QTest::addColumn<QList<int>>("taken");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("own"); // -1: none
        QTest::addColumn<int>("expected");
        // From 2, the next free number after the current racer's own is 3.
        QTest::newRow("after racer 2 of 1, 2, 4") << QList<int>{1, 2, 4} << 2 << 2 << 3;
        QTest::newRow("after racer 4 of 1, 2, 4") << QList<int>{1, 2, 4} << 4 << 4 << 5;
        // From 1 with 1 and 2 taken, the first gap is 3.
        QTest::newRow("the lowest free from 1") << QList<int>{1, 2, 4} << 1 << 0 << 3;
        QTest::newRow("an empty race starts at 1") << QList<int>{} << 0 << 0 << 1;
        QTest::newRow("a negative start counts as 0") << QList<int>{1} << -5 << -1 << 0;
        QTest::newRow("the current racer's own number is never given") << QList<int>{} << 3 << 4 << 3;
        // 5 is taken and 6 is the current racer's own, so 7.
        QTest::newRow("own number skipped on the way") << QList<int>{5} << 5 << 6 << 7;
        QTest::newRow("the highest car number") << QList<int>{1} << 99999 << -1 << 99999;
        // 99999 is taken, so the search wraps to the lowest free number, 2.
        QTest::newRow("past the highest, on from the lowest free")
            << QList<int>{1, 99999} << 99999 << -1 << 2;
        // A start beyond any car number falls back to the lowest free, 3.
        QTest::newRow("a start no car can carry") << QList<int>{1, 2} << 2147483647 << 2147483647 << 3;
    }

    void nextFreeCarNumber()
    {
        QFETCH(QList<int>, taken);
        QFETCH(int, start);
        QFETCH(int, own);
        QFETCH(int, expected);
        StandingsFixture f;
        for (int car : taken)
            f.addRacer(QString("%1|A|B").arg(car));
        QCOMPARE(RacerEntryOps::NextFreeCarNumber(f.store(), start,
                                                  own < 0 ? std::nullopt : std::optional<int>(own)),
                 expected);
    }

    void entriesExitAndCounts()
    {
        StandingsFixture f;
        // An empty race reports no records and no running racers, alongside the texts shown.
        EntryCounts c = RacerEntryOps::entryCounts(f.store());
        QCOMPARE(c.entriesText, QString("Entries: 1"));
        QCOMPARE(c.runningText, QString("Running: 1"));
        QCOMPARE(c.records, 0);
        QCOMPARE(c.RunningCount, 0);
        f.addRacer("1|Ann|Lee|1");
        f.addRacer("|NoCar|X|1");
        f.addRacer("3|   |Spaces|1");
        f.addRacer("4| .x|Kept|0");
        f.addRacer("5||Empty|1");
        f.addHeat("1|1|3.0");
        RaceRecalculation recalc(*f.session);
        // Racers without a car number or with a blank first name are removed. Car 4's " .x" counts
        // as a name and stays, though not running.
        RacerEntryOps::leaveEntries(recalc);
        QCOMPARE(f.racerFigures(), (QStringList{"1|Ann|3.0000|1|1", "4| .x|0.0000|0|"}));
        QVERIFY(f.dialogs.shown.isEmpty());
        c = RacerEntryOps::entryCounts(f.store());
        QCOMPARE(c.entriesText, QString("Entries: 2"));
        QCOMPARE(c.runningText, QString("Running: 1"));
    }

    void codePage()
    {
        const QString text = QString::fromUtf8("€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ éÿ");
        // Every special character of the code page survives encoding and decoding.
        QCOMPARE(Cp1252::decode(Cp1252::encode(text)), text);
        // A character outside the code page is encoded as "?".
        QCOMPARE(Cp1252::encode(QString::fromUtf8("a→b")), QByteArray("a?b"));
    }
};

QTEST_GUILESS_MAIN(TestStoreOps)
#include "test_store_ops.moc"
