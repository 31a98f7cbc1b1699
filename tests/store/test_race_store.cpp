/*
 * Qt Test cases for the race store's table files and queries. They cover format versions and
 * in-place upgrade, refusal to open or recreate damaged or missing files, errors that end with the
 * affected file's name, text cut to field width, query and comparator ordering, and rollback of a
 * transaction across files. Tests use a DataFolder in a temporary directory or a StoreFixture and
 * alter files through SqlConnection or QFile. They then open through TableFile or RaceStore and
 * check the data or the HkError message. writeDescriptorVersion replaces a table's descriptor so a
 * test can set the version a file claims.
 */
#include "core/HkError.h"
#include "store/DataFolder.h"
#include "store/RaceOrder.h"
#include "store/TableFile.h"
#include "store/TableSchema.h"
#include "support/RaceStoreSql.h"
#include "support/StoreFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <map>

class TestRaceStore : public QObject
{
    Q_OBJECT

    static void writeDescriptorVersion(const QString& datPath, const QString& version)
    {
        // The descriptor is replaced whole with just a version line and a table line naming
        // Racers, whatever file it belongs to.
        QFile f(TableFile::descriptorPath(datPath));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(("version=" + version + "\ntable=Racers\n").toUtf8());
    }

private slots:
    void tableFormatVersion()
    {
        QTemporaryDir dir;
        DataFolder folder(dir.path());
        // After installation the table files exist in the current format; the first check reads
        // 4.00 from the racers descriptor.
        folder.ensureInstalled();
        const QString racers = folder.resolve("Pinewood racers.dat");

        // current format: opened as it is
        TableFile::OpenTableFile(racers);
        QCOMPARE(TableFile::readVersion(racers), QString("4.00"));

        // an older file lacking a field is upgraded in place
        {
            // The racers table is rebuilt with only three fields and one row, in an older layout.
            SqlConnection c(racers);
            c.exec("DROP TABLE Racers");
            c.exec("CREATE TABLE Racers (RecordID INTEGER PRIMARY KEY AUTOINCREMENT, CAR_NUM INTEGER, FIRST "
                   "TEXT)");
            c.exec("INSERT INTO Racers (CAR_NUM, FIRST) VALUES (5, 'Ann')");
        }
        // Claiming 3.00 makes the next open upgrade the table in place.
        writeDescriptorVersion(racers, "3.00");
        TableFile::OpenTableFile(racers);
        QCOMPARE(TableFile::readVersion(racers), QString("4.00"));
        {
            SqlConnection c(racers);
            // The existing row survives the upgrade.
            QCOMPARE(c.scalar("SELECT FIRST FROM Racers WHERE CAR_NUM = 5").toString(), QString("Ann"));
            // The upgrade also creates the AVGSPEED index on Racers.
            QCOMPARE(
                c.scalar("SELECT count(*) FROM pragma_index_list('Racers') WHERE name = 'AVGSPEED'").toInt(),
                1);
            // This statement throws unless the upgrade added the Displayed field.
            c.exec("UPDATE Racers SET Displayed = 1"); // the new field exists
        }

        // a newer format is refused, and the file is left alone
        writeDescriptorVersion(racers, "5.10");
        try {
            TableFile::OpenTableFile(racers);
            QFAIL("a newer table format was opened");
        } catch (const HkError& e) {
            QVERIFY(e.message().contains("newer"));
            QVERIFY(e.message().contains("5.10"));
        }
        QCOMPARE(TableFile::readVersion(racers), QString("5.10"));

        // a missing table file is an error, never silently recreated
        QFile::remove(folder.resolve("Pinewood heats.dat"));
        // After the heats file is removed, opening the race throws and the file is not recreated.
        RaceStore store;
        QVERIFY_THROWS_EXCEPTION(HkError, store.open(folder, "Pinewood"));
        QVERIFY(!QFile::exists(folder.resolve("Pinewood heats.dat")));
    }

    void damagedTableFilesAreNeverRecreated_data()
    {
        QTest::addColumn<QString>("file");
        // An empty why means the case expects the open to succeed and upgrade the table.
        QTest::addColumn<QByteArray>("content"); // empty: the file is emptied
        QTest::addColumn<QString>("descriptor"); // version text; empty: no descriptor
        QTest::addColumn<QString>("why");        // empty: an older table, upgraded
        // With no descriptor, an empty racers file is reported as empty rather than created anew.
        QTest::newRow("an empty racer file") << "Pinewood racers.dat" << QByteArray() << ""
                                             << "it is empty";
        QTest::newRow("an empty heat file with a current descriptor")
            << "Pinewood heats.dat" << QByteArray() << "4.00"
            << "it is empty";
        QTest::newRow("a text file") << "Pinewood teams.dat" << QByteArray("Team,Runs\r\nA,3\r\n") << ""
                                     << "it is not a Heatkeeper table";
        // A real SQLite file whose only table is Accounts lacks the Groups table this file should
        // hold.
        QTest::newRow("another program's database") << "Pinewood group.dat" << QByteArray("other") << ""
                                                    << "it holds no Groups table";
        // An older racers table without a descriptor is opened and upgraded, not refused.
        QTest::newRow("an older racer table without descriptor")
            << "Pinewood racers.dat" << QByteArray("old") << ""
            << "";
    }

    void damagedTableFilesAreNeverRecreated()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QString, descriptor);
        QFETCH(QString, why);
        QTemporaryDir dir;
        DataFolder folder(dir.path());
        folder.ensureInstalled();
        const QString path = folder.resolve(file);
        QFile::remove(path);
        // "other" and "old" are markers chosen by this test; they produce real databases instead
        // of raw bytes.
        if (content == "other" || content == "old") {
            SqlConnection c(path);
            if (content == "other")
                c.exec("CREATE TABLE Accounts (Id INTEGER, Name TEXT)");
            else
                c.exec("CREATE TABLE Racers (RecordID INTEGER PRIMARY KEY AUTOINCREMENT, CAR_NUM INTEGER, "
                       "FIRST TEXT)");
            c.exec(content == "other" ? "INSERT INTO Accounts VALUES (1, 'x')"
                                      : "INSERT INTO Racers (CAR_NUM, FIRST) VALUES (5, 'Ann')");
        } else {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        // Any descriptor is removed, and one is written back only when the case gives a version.
        QFile::remove(TableFile::descriptorPath(path));
        if (!descriptor.isEmpty())
            writeDescriptorVersion(path, descriptor);
        // The file's bytes are kept so the test can prove a refused open left them untouched.
        QFile in(path);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QByteArray before = in.readAll();
        in.close();

        RaceStore store;
        if (why.isEmpty()) {
            store.open(folder, "Pinewood");
            // The upgrade writes a 4.00 descriptor, and car 5 stays readable.
            QCOMPARE(TableFile::readVersion(path), QString("4.00"));
            QCOMPARE(store.racerByCar(5)->FIRST, QString("Ann"));
            return;
        }
        try {
            store.open(folder, "Pinewood");
            QFAIL("a damaged table file was opened");
        } catch (const HkError& e) {
            QVERIFY2(
                e.message().contains("\"" + QDir::toNativeSeparators(path) + "\" is damaged: " + why + "."),
                qPrintable(e.message()));
        }
        QVERIFY(in.open(QIODevice::ReadOnly));
        QCOMPARE(in.readAll(), before);
        // The descriptor is unchanged too; a missing one reads back as empty.
        QCOMPARE(TableFile::readVersion(path), descriptor);
    }

    void errorsNameTheirFile_data()
    {
        // The table is dropped from this file; the read column chooses which store query runs
        // afterwards.
        QTest::addColumn<QString>("table"); // dropped from its file behind the store's back
        QTest::addColumn<QString>("read");
        QTest::newRow("racers") << "racers"
                                << "racers";
        QTest::newRow("heats") << "heats"
                               << "heats";
        QTest::newRow("teams") << "teams"
                               << "teams";
        QTest::newRow("group") << "group"
                               << "group";
        // Reading the racer detail joins racers with heats; with Heats dropped, the error names
        // the heats file.
        QTest::newRow("racers joined with the heats, heats gone") << "heats"
                                                                  << "detail";
        QTest::newRow("teams joined with the racers, teams gone") << "teams"
                                                                  << "team report";
    }

    void errorsNameTheirFile()
    {
        QFETCH(QString, table);
        QFETCH(QString, read);
        StoreFixture f;
        const QString dropped = "Pinewood " + table + ".dat";
        {
            // The table is dropped through a separate connection so the store does not know about
            // it.
            SqlConnection c(DataFolder(f.dir.path()).resolve(dropped));
            const auto kind = TableSchema::kindOfFile(dropped);
            // The file name maps to a table kind and then to that table's name, so the matching
            // table is dropped.
            c.exec("DROP TABLE " + TableSchema::of(*kind).tableName);
        }
        RaceStore& st = f.store();
        const std::map<QString, std::function<void()>> reads = {
            {"racers", [&] { st.racers(); }}, {"heats", [&] { st.heats(); }},
            {"teams", [&] { st.teams(); }},   {"group", [&] { st.group().rowCount(); }},
            {"detail", [&] { st.detail(); }}, {"team report", [&] { st.teamReport(1); }},
        };
        try {
            reads.at(read)();
            QFAIL("reading a dropped table did not fail");
        } catch (const HkError& e) {
            // Every failing read ends its message with a newline and the dropped table's file
            // name, joined reads included.
            QVERIFY2(e.message().endsWith("\n" + dropped), qPrintable(e.message()));
        }
    }

    void textFieldsAreCutToSize()
    {
        StoreFixture f;
        RacerRow r;
        r.CAR_NUM = 1;
        r.FIRST = "Maximilianusabcdefgh";
        r.GROUP1 = "Wolverines";
        r.MISC = QString(40, 'x');
        r.PLACE = "12345";
        const qint64 id = f.store().insertRacer(r);
        RacerRow back = *f.store().racer(id);
        // FIRST is cut to 15 characters, GROUP1 to 5, MISC to 35 and PLACE to 4.
        QCOMPARE(back.FIRST, QString("Maximilianusabc"));
        QCOMPARE(back.GROUP1, QString("Wolve"));
        QCOMPARE(back.MISC.size(), 35);
        QCOMPARE(back.PLACE, QString("1234"));
        // The cut counts characters, not UTF-8 bytes, so the umlaut and ß each take one of the 15
        // places.
        back.LAST = QString::fromUtf8("Ünterwaldnerstraße");
        f.store().updateRacer(back);
        QCOMPARE(f.store().racer(id)->LAST, QString::fromUtf8("Ünterwaldnerstr"));
        // A racer inserted without NOT_ASSIGNED reads back with it set to true.
        QVERIFY(back.NOT_ASSIGNED.value_or(false));
    }

    void queriesKeepTheirOrder()
    {
        StoreFixture f;
        RaceStore& st = f.store();
        auto add = [&](int car, const QString& first, const QString& last, double avg, int heats,
                       bool running, std::optional<bool> notAssigned, std::optional<int> heat,
                       std::optional<int> lane) {
            RacerRow r;
            r.CAR_NUM = car;
            r.FIRST = first;
            r.LAST = last;
            r.R_AVG = avg;
            r.HEATS_RUN = heats;
            r.RUNNING = running;
            r.NOT_ASSIGNED = notAssigned;
            r.HEAT = heat;
            r.LANE = lane;
            r.GROUP1 = "A";
            st.insertRacer(r);
        };
        // Car 6 has NOT_ASSIGNED unset and appears in neither assignment list below.
        add(3, "Cy", "Zed", 3.1, 2, true, true, std::nullopt, std::nullopt);
        add(1, "Al", "Bee", 3.0, 2, true, false, 2, 1);
        // The leading "." marks car 2 as non-competing.
        add(2, ".Bo", "Bee", 3.0, 2, true, false, 1, 2);
        add(4, "Di", "Ace", 3.0, 1, true, true, std::nullopt, std::nullopt);
        add(5, "Ed", "Ace", 2.9, 1, false, true, std::nullopt, std::nullopt);
        add(6, "Fay", "Ace", 2.9, 1, true, std::nullopt, 3, 1);
        st.insertHeat(1, 1, 3.0);
        st.insertHeat(2, 2, 3.0);
        st.insertHeat(1, 2, 3.0);

        auto cars = [](const std::vector<RacerRow>& rows) {
            QList<int> out;
            for (const auto& r : rows)
                out << r.CAR_NUM.value_or(-1);
            return out;
        };
        QCOMPARE(cars(st.racerList(RacerListOrder::ByCarNumber)), (QList<int>{1, 2, 3, 4, 5, 6}));
        // By last name then first: the three Aces, then the Bees with ".Bo" before "Al" because
        // "." sorts before letters, then Zed.
        QCOMPARE(cars(st.racerList(RacerListOrder::ByName)), (QList<int>{4, 5, 6, 2, 1, 3}));
        // Car 5 has NOT_ASSIGNED true but is not running, so it is left out.
        QCOMPARE(cars(st.assignList(true)), (QList<int>{4, 3}));
        QCOMPARE(cars(st.assignList(false)), (QList<int>{1, 2}));
        // The schedule lists car 2 for heat 1 before car 1 for heat 2; car 6, set for heat 3, is
        // not listed.
        QCOMPARE(cars(st.heatSchedule()), (QList<int>{2, 1}));
        // Car 1 ran lanes 1 and 2.
        QCOMPARE(st.lanesRun(1), (QList<int>{1, 2}));
        const auto detail = st.detail(); // the non-competing racer 2 is left out
        QCOMPARE(int(detail.size()), 2);
        QCOMPARE(detail[0].heat.LANE, 1);
        QCOMPARE(detail[1].heat.LANE, 2);
        // A group-1 team row "A" lets teamReport find the racers whose GROUP1 is "A".
        RaceStoreSql::exec(st, "INSERT INTO Teams (GroupN, Team, Runs, T_Avg) VALUES ('1', 'A', 4, 3.0)");
        QCOMPARE(
            cars([&] {
                std::vector<RacerRow> rs;
                for (const auto& t : st.teamReport(1))
                    rs.push_back(t.racer);
                return rs;
            }()),
            (QList<int>{1, 3, 6, 4})); // heats run descending, then average; non-runners and "." left out
    }

    // The speed and result orders: the store's queries agree with the comparators, and racers
    // whose keys are all equal keep their order of entry, whatever their car numbers.
    void raceOrdersBreakTiesByEntry()
    {
        StoreFixture f;
        RaceStore& st = f.store();
        struct Entry
        {
            int car;
            bool running;
            std::optional<bool> notAssigned;
            double average;
            int heats;
        };
        // Cars 9 and 2 have equal keys, and so do cars 5 and 3. Each pair is entered with the
        // larger car number first.
        const Entry entries[] = {{9, true, true, 3.0, 2},         {2, true, true, 3.0, 2},
                                 {5, true, false, 3.5, 1},        {1, false, true, 2.0, 2},
                                 {7, true, std::nullopt, 3.0, 1}, {3, true, false, 3.5, 1}};
        for (const Entry& e : entries) {
            RacerRow r;
            r.CAR_NUM = e.car;
            r.FIRST = "R";
            r.RUNNING = e.running;
            r.NOT_ASSIGNED = e.notAssigned;
            r.R_AVG = e.average;
            r.HEATS_RUN = e.heats;
            st.insertRacer(r);
        }
        auto cars = [](const std::vector<RacerRow>& rows) {
            QList<int> out;
            for (const auto& r : rows)
                out << r.CAR_NUM.value_or(-1);
            return out;
        };
        // std::sort is not stable and the rows start in car-number order, so only a tie-break on
        // entry order inside the comparator puts 9 before 2 and 5 before 3.
        auto sorted = [&](bool (*before)(const RacerRow&, const RacerRow&)) {
            std::vector<RacerRow> rows = st.racers(RacerOrder::CarNumber);
            std::sort(rows.begin(), rows.end(), before);
            return cars(rows);
        };
        // Car 1 is not running yet comes first, and car 7's unset NOT_ASSIGNED sits ahead of cars
        // 5 and 3.
        const QList<int> speed{1, 7, 5, 3, 9, 2};
        QCOMPARE(cars(st.racers(RacerOrder::Speed)), speed);
        QCOMPARE(sorted(RaceOrder::speedBefore), speed);
        // In result order, the two-heat racers 1, 9 and 2 come before the one-heat racers 7, 5 and
        // 3.
        const QList<int> result{1, 9, 2, 7, 5, 3};
        QCOMPARE(cars(st.racers(RacerOrder::Result)), result);
        QCOMPARE(sorted(RaceOrder::resultBefore), result);
        // Dropping the one racer not running leaves the speed order otherwise unchanged.
        QCOMPARE(cars(st.runningInSpeedOrder()), (QList<int>{7, 5, 3, 9, 2}));
        QCOMPARE(st.firstRunningInSpeedOrder()->CAR_NUM, 7);
    }

    void transactionRollsBackEveryFile()
    {
        StoreFixture f;
        RaceStore& st = f.store();
        try {
            // The transaction spans the racers file and the heats file.
            RaceStore::Transaction tx(st);
            RacerRow r;
            r.CAR_NUM = 1;
            st.insertRacer(r);
            st.insertHeat(1, 1, 3.0);
            // The failing statement throws before commit, so the transaction is rolled back as the
            // stack unwinds.
            RaceStoreSql::exec(st, "INSERT INTO NoSuchTable VALUES (1)");
            tx.commit();
            QFAIL("the failing statement did not throw");
        } catch (const HkError&) {
        }
        // Both inserts are gone, in both files.
        QCOMPARE(st.racerCount(), 0);
        QCOMPARE(int(st.heats().size()), 0);
    }
};

QTEST_GUILESS_MAIN(TestRaceStore)
#include "test_race_store.moc"
