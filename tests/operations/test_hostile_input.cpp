/*
 * Opens, joins, creates, saves and deletes races when table files are damaged and race names are
 * hostile, using a real data folder on disk built by HostileRig. The rig fills Spring and reopens
 * Pinewood, so each test starts with one race open and another closed. Decoy races and a sibling
 * folder lie outside the data folder so that outside() can show whether anything there changed.
 * ScriptedDialogs supplies the operator's answers and records what the operator is told. Each test
 * checks those messages, the damaged bytes, and that the open race still takes writes.
 */
#include "core/HkError.h"
#include "operations/RaceJoin.h"
#include "operations/RaceRecalculation.h"
#include "operations/RaceSession.h"
#include "operations/RacerEntryOps.h"
#include "store/DataFolder.h"
#include "store/GroupTable.h"
#include "store/RaceFiles.h"
#include "store/RaceStore.h"
#include "store/TableFile.h"
#include "support/RacerRows.h"
#include "support/ScriptedDialogs.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>
#include <unistd.h>

using B = Dialogs::Button;

namespace {

// Makes a file or folder truly unwritable for as long as it lives. Root ignores permission bits,
// so root marks it immutable instead; where the filesystem cannot, nothing is made read-only.
class Unwritable
{
public:
    // Under root, success is judged by chattr's exit code. Otherwise every write bit is cleared
    // and the old permissions are saved for the destructor; made() reports whether either step
    // worked.
    explicit Unwritable(const QString& path) : m_path(path)
    {
        if (geteuid() == 0) {
            m_immutable = QProcess::execute("chattr", {"+i", path}) == 0;
            m_made = m_immutable;
        } else {
            m_permissions = QFile::permissions(path);
            m_made = QFile::setPermissions(path, m_permissions & ~(QFile::WriteOwner | QFile::WriteUser |
                                                                   QFile::WriteGroup | QFile::WriteOther));
        }
    }
    // Undoes only what the constructor did: it removes the immutable flag or puts back the saved
    // permissions, and touches nothing when neither was made.
    ~Unwritable()
    {
        if (m_immutable)
            QProcess::execute("chattr", {"-i", m_path});
        else if (m_made)
            QFile::setPermissions(m_path, m_permissions);
    }
    // Copying is deleted, so only one object restores the path.
    Unwritable(const Unwritable&) = delete;
    Unwritable& operator=(const Unwritable&) = delete;

    bool made() const { return m_made; }

private:
    QString m_path;
    // Set only in the branch for users other than root, and read only when that branch made the
    // path unwritable.
    QFile::Permissions m_permissions;
    bool m_immutable = false;
    bool m_made = false;
};

// A file that cannot be opened reads as "(missing)", so a before-and-after comparison still tells
// a vanished file from an empty one.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

// With no offset the file is truncated and replaced. With an offset it is opened read-write and
// the bytes overwrite from there, leaving the rest of the file in place.
void writeBytes(const QString& path, const QByteArray& bytes, qint64 at = -1)
{
    QFile f(path);
    QVERIFY(f.open(at < 0 ? QIODevice::WriteOnly | QIODevice::Truncate : QIODevice::ReadWrite));
    if (at >= 0)
        QVERIFY(f.seek(at));
    QCOMPARE(f.write(bytes), bytes.size());
}

} // namespace

// The data folder lies in a folder of its own beside a sibling folder and a file, so that anything
// written outside the data folder shows. Pinewood is open, as after a start, and the race "Spring"
// holds racers in teams with results.
class HostileRig
{
    // Members are destroyed in reverse order, so the temporary folder outlives the folder, session
    // and recalculation objects that use files in it.
    QTemporaryDir m_root; // first in, last out

public:
    ScriptedDialogs dialogs;
    std::unique_ptr<DataFolder> folder;
    std::unique_ptr<RaceSession> session;
    std::unique_ptr<RaceRecalculation> recalc;

    HostileRig()
    {
        QDir(m_root.path()).mkpath("Korvex II");
        QDir(m_root.path()).mkpath("other/inner");
        writeBytes(m_root.filePath("other/inner/keep.dat"), "kept\n");
        writeBytes(m_root.filePath("beside.txt"), "beside\n");
        folder = std::make_unique<DataFolder>(m_root.filePath("Korvex II"));
        folder->ensureInstalled();
        // Races beside the data folder and in the sibling folder, where a name that climbs out of
        // the data folder would land.
        for (const QString& decoy : {m_root.filePath("x"), m_root.filePath("b"), m_root.filePath("other/x")})
            for (const QString& f : RaceFiles::raceFiles("Pinewood"))
                QFile::copy(folder->resolve(f), decoy + f.mid(QString("Pinewood").size()));
        session = std::make_unique<RaceSession>(*folder, dialogs);
        recalc = std::make_unique<RaceRecalculation>(*session);
        // Opening a race ends with the full recalculation, as in the program.
        QObject::connect(session.get(), &RaceSession::raceOpened,
                         [this] { recalc->recalculate(RaceRecalculation::Sender::Other); });
        session->OpenDataFiles("Pinewood");

        // createRace returns an error text on failure; without Spring the rig cannot serve any
        // test, so the process stops.
        if (auto error = RaceFiles(*folder).createRace("Spring"))
            qFatal("%s", qPrintable(*error));
        // Pinewood is closed before Spring opens, and it is reopened at the end of setup, so every
        // test starts with Pinewood open.
        session->CloseRaceTables();
        session->OpenDataFiles("Spring");
        RaceStore& store = session->store();
        {
            // 150 racers with four heats each go in one committed transaction. car % 7, % 5 and %
            // 3 spread them over 7 team, 5 den and 3 pack names; car 10, for example, gets TEAM3,
            // DEN0 and PACK1.
            RaceStore::Transaction tx(store);
            for (int car = 1; car <= 150; ++car) {
                store.insertRacer(racerFromFields(QString("%1|First%1|Lastname%1|1|TEAM%2|DEN%3|PACK%4")
                                                      .arg(car)
                                                      .arg(car % 7)
                                                      .arg(car % 5)
                                                      .arg(car % 3)));
                for (int lane = 1; lane <= 4; ++lane)
                    store.insertHeat(car, lane, 2.5 + car * 0.001 + lane * 0.01);
            }
            tx.commit();
        }
        // The names and the result count (150 × 4 = 600) are recorded after the recalculation, and
        // the tests compare against them later.
        recalc->recalculate(RaceRecalculation::Sender::Other);
        springRacers = racerNames();
        springResults = int(store.heats().size());
        session->CloseRaceTables();
        session->OpenDataFiles("Pinewood");
        // Clears the scripted dialogs after setup, so a test sees only its own answers and
        // messages.
        dialogs.clear();
    }

    // A race of a few racers with one result each, written while Pinewood stays open.
    void makeRace(const QString& name, const QList<int>& cars)
    {
        // createRace returns no error on success. A separate RaceStore writes the new race while
        // the session keeps Pinewood open, with one 3.0 heat in lane 1 for each car.
        QVERIFY(!RaceFiles(*folder).createRace(name));
        RaceStore race;
        race.open(*folder, name);
        for (int car : cars) {
            race.insertRacer(racerFromFields(QString("%1|Guest%1|Visitor").arg(car)));
            race.insertHeat(car, 1, 3.0);
        }
    }

    // The bytes of every file of a race.
    QList<QByteArray> raceBytes(const QString& name) const
    {
        QList<QByteArray> out;
        // A missing file adds "(missing)" instead of being skipped, so the lists stay aligned file
        // by file.
        for (const QString& f : RaceFiles::raceFiles(name))
            out << fileBytes(pathOf(f));
        return out;
    }

    QString root() const { return m_root.path(); }
    QString dataPath() const { return folder->path(); }
    QString pathOf(const QString& fileName) const { return folder->resolve(fileName); }

    QStringList racerNames() const
    {
        QStringList out;
        for (const RacerRow& r : session->store().racers())
            out << QString("%1 %2 %3").arg(*r.CAR_NUM).arg(r.FIRST, r.LAST);
        return out;
    }

    // Every file and folder outside the data folder with a hash of its bytes.
    QStringList outside() const
    {
        QStringList out;
        // Hidden and system entries are included, so a stray dot file written outside the data
        // folder also shows.
        QDirIterator it(root(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // Matching with a trailing "/" skips only the data folder and what is under it, not a
            // sibling whose name starts with the same text.
            if (path == dataPath() || path.startsWith(dataPath() + "/"))
                continue;
            out << QDir(root()).relativeFilePath(path) + " " +
                       QCryptographicHash::hash(fileBytes(path), QCryptographicHash::Sha256).toHex();
        }
        // Sorted, so the order in which the iterator walks the tree does not affect the
        // comparison.
        out.sort();
        return out;
    }

    // Runs a menu command as the program does: an error is reported and the program goes on.
    void run(const std::function<void()>& command)
    {
        // HkError is reported through dialogs.critical and the test goes on; any other exception
        // escapes and fails the test.
        try {
            command();
        } catch (const HkError& e) {
            dialogs.critical(e.message());
        }
    }

    QStringList springRacers;
    int springResults = 0;
};

class TestHostileInput : public QObject
{
    Q_OBJECT

    enum Damage {
        // Each kind harms one table file; the last two change no bytes and instead make the file,
        // or the whole data folder, unwritable.
        Emptied,
        CutInHalf,
        Scribbled,
        Missing,
        NoDescriptor,
        NewerDescriptor,
        FileReadOnly,
        FolderReadOnly
    };

    // Damages one table file of Spring; false when this user cannot make it unwritable here.
    static bool inflict(HostileRig& rig, const QString& path, Damage kind,
                        std::unique_ptr<Unwritable>& locked)
    {
        // Read before any change, because cutting and scribbling are sized from the original
        // length.
        const QByteArray original = fileBytes(path);
        switch (kind) {
        case Emptied:
            writeBytes(path, {});
            break;
        case CutInHalf:
            writeBytes(path, original.left(original.size() / 2));
            break;
        case Scribbled: {
            // A whole page of noise in the middle of the file.
            constexpr int kPage = 4096;
            QByteArray noise(kPage, '\0');
            // The fixed seed gives the same noise on every run, so a failure repeats.
            QRandomGenerator random(20240601);
            for (char& c : noise)
                c = char(random.bounded(256));
            // The offset is half the size rounded down to a whole page. A 20000-byte file gives
            // 10000 / 4096 = 2 pages, so bytes 8192 to 12287 are overwritten; a file under 8192
            // bytes is scribbled from offset 0.
            writeBytes(path, noise, original.size() / 2 / kPage * kPage);
            break;
        }
        case Missing:
            QFile::remove(path);
            break;
        case NoDescriptor:
            QFile::remove(TableFile::descriptorPath(path));
            break;
        case NewerDescriptor:
            // The descriptor claims a table format above the program's, and the expected message
            // quotes that version.
            writeBytes(TableFile::descriptorPath(path), "version=9.00\r\ntable=x\r\n");
            break;
        case FileReadOnly:
        case FolderReadOnly:
            // The caller owns the lock, so the target stays unwritable until the test returns. A
            // false result lets the test skip instead of fail.
            locked = std::make_unique<Unwritable>(kind == FileReadOnly ? path : rig.dataPath());
            return locked->made();
        }
        return true;
    }

    // One write into the given table of the open race, through the operations that write it.
    // Returns how to see that it was stored.
    static std::function<bool()> writeInto(HostileRig& rig, const QString& table)
    {
        // The write happens at once, so a refused write throws from writeInto itself. The returned
        // check runs later and confirms the write was stored.
        RaceStore& store = rig.session->store();
        if (table == "racers") {
            RacerEntryOps::addRacer(store, 4321, {"NEW"}, true);
            return [&store] { return store.racerByCar(4321).has_value(); };
        }
        if (table == "heats") {
            store.insertHeat(1, 1, 3.25);
            // Car 1 had four heats in Spring, so a stored fifth row brings the count to 5.
            return [&store] { return store.lanesRun(1).size() == 5; };
        }
        if (table == "teams") {
            RacerEntryOps::addTeamIfMissing(store, 1, "NEW");
            return [&store] {
                const std::vector<TeamRow> teams = store.teams();
                return std::any_of(teams.begin(), teams.end(),
                                   [](const TeamRow& t) { return t.Team == "NEW"; });
            };
        }
        // Any other table name, such as group, goes through the user settings. The check zeroes
        // the value held in memory and reads the settings back, so only a stored 7 passes.
        rig.session->settings().EndTime = 7;
        rig.session->StoreUserSettings();
        return [&rig] {
            rig.session->settings().EndTime = 0;
            rig.session->GetUserSettings();
            return rig.session->settings().EndTime == 7;
        };
    }

private slots:
    void damagedRaceFiles_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("damage");
        // What the operator is told when the race is opened, "@" for the file's path; empty: the
        // race opens with every racer and result.
        QTest::addColumn<QString>("message");
        // Seven kinds of damage for each of the four tables, plus the folder row, make 29 rows.
        // "@" is replaced by the file's native path in the test.
        for (const QString table : {"racers", "heats", "teams", "group"}) {
            const auto row = [&](const char* what, Damage d, const QString& message) {
                QTest::addRow("%s %s", qPrintable(table), what) << table << int(d) << message;
            };
            const QString file = "\"Spring " + table + ".dat\"";
            // Where the damage is found decides the words: the racer and result tables fail the
            // whole-file check that follows every open, the group table the reading of the settings
            // before it, the team table the clearing of its old rows in it.
            const QString malformed = file + " is damaged (database disk image is malformed).";
            row("emptied", Emptied, "\"@\" is damaged: it is empty.");
            row("cut in half", CutInHalf, malformed);
            // Scribbled racers and heats get the "cannot be repaired here" wording; teams and
            // group get the plain malformed wording.
            row("scribbled", Scribbled,
                table == "racers" || table == "heats"
                    ? file + " is damaged and cannot be repaired here (database disk image is malformed)."
                    : malformed);
            row("missing", Missing, "\"@\" is missing.");
            // With the descriptor gone the race still opens, and the test then reads
            // kTableFormatVersion back from it, so opening writes the descriptor again.
            row("without descriptor", NoDescriptor, "");
            row("newer descriptor", NewerDescriptor,
                "\"@\" was written by a newer Heatkeeper (table format 9.00).");
            // Opening rebuilds the team rows; what else is unwritable shows at the first change.
            row("read-only", FileReadOnly,
                table == "teams"
                    ? "(attempt to write a readonly database Unable to fetch row).\nSpring teams.dat"
                    : "");
        }
        // With the whole data folder locked, the message names group.dat.
        QTest::addRow("data folder read-only")
            << QString("racers") << int(FolderReadOnly)
            << "(unable to open database file Unable to fetch row).\ngroup.dat";
    }

    void damagedRaceFiles()
    {
        QFETCH(QString, table);
        QFETCH(int, damage);
        QFETCH(QString, message);
        HostileRig rig;
        const QString file = "Spring " + table + ".dat";
        const QString path = rig.pathOf(file);
        message.replace("@", QDir::toNativeSeparators(path));
        std::unique_ptr<Unwritable> locked;
        if (!inflict(rig, path, Damage(damage), locked))
            QSKIP("this filesystem cannot make a file unwritable for this user");
        // Snapshots are taken after the damage, so the later checks hold the damaged state as it
        // was found.
        const QByteArray damaged = fileBytes(path);
        const QByteArray descriptor = fileBytes(TableFile::descriptorPath(path));
        const QStringList outside = rig.outside();

        rig.dialogs.answerFile(rig.pathOf("Spring.hk2"));
        rig.run([&] { rig.session->openOrCreateRace(); });

        // Whether the open succeeded or was refused, nothing outside the data folder changed, and
        // the session and its store agree on the open race.
        QCOMPARE(rig.outside(), outside);
        QVERIFY(rig.session->store().isOpen());
        QCOMPARE(rig.session->store().raceName(), rig.session->RaceName());
        if (message.isEmpty()) {
            // Opened: nothing lost, and the next change is stored, or refused aloud when it cannot be.
            QCOMPARE(rig.dialogs.texts("critical"), QStringList{});
            QCOMPARE(rig.session->RaceName(), QString("Spring"));
            QCOMPARE(rig.racerNames(), rig.springRacers);
            QCOMPARE(int(rig.session->store().heats().size()), rig.springResults);
            QCOMPARE(TableFile::readVersion(path), QString(kTableFormatVersion));
            if (damage == FileReadOnly) {
                // The write must throw an HkError that names the file; a silent success fails the
                // test.
                try {
                    writeInto(rig, table);
                    QFAIL("a write into a read-only table file was taken as stored");
                } catch (const HkError& e) {
                    QVERIFY2(e.message().contains(file), qPrintable(e.message()));
                }
                QCOMPARE(fileBytes(path), damaged);
                QCOMPARE(rig.racerNames(), rig.springRacers);
            } else {
                QVERIFY(writeInto(rig, table)());
            }
            return;
        }
        // Refused by name; the damaged file stays as it was found and the race that was open is
        // open again and works.
        QCOMPARE(rig.dialogs.texts("critical").size(), 1);
        QVERIFY2(rig.dialogs.texts("critical").first().contains(message),
                 qPrintable(rig.dialogs.texts("critical").first()));
        // After a refusal Pinewood is open again, and the damaged file and its descriptor are byte
        // for byte as found.
        QCOMPARE(rig.session->RaceName(), QString("Pinewood"));
        QCOMPARE(fileBytes(path), damaged);
        QCOMPARE(fileBytes(TableFile::descriptorPath(path)), descriptor);
        // The folder is still locked, so writing into Pinewood also throws.
        if (damage == FolderReadOnly) {
            QVERIFY_THROWS_EXCEPTION(HkError, writeInto(rig, "racers"));
            return;
        }
        QVERIFY(writeInto(rig, "racers")());
        // The settings file read through GroupTable still names Pinewood where the test reads it.
        QCOMPARE(GroupTable(rig.pathOf(DataFolder::programSettingsFile())).row(4).G_NAME,
                 QString("Pinewood"));
    }

    void damagedJoinSource_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("damage");
        QTest::addColumn<QString>("message"); // empty: joined whole
        // Only the racer and result tables are damaged as join sources. A read-only source is
        // expected to join, because the join only reads it.
        for (const QString table : {"racers", "heats"}) {
            const auto row = [&](const char* what, Damage d, const QString& message) {
                QTest::addRow("%s %s", qPrintable(table), what) << table << int(d) << message;
            };
            const QString tableName = table == "racers" ? "Racers" : "Heats";
            row("emptied", Emptied,
                "\"@\" is damaged: it holds no " + tableName +
                    " table.\nNothing was joined; restore it from a "
                    "copy of the race.");
            row("cut in half", CutInHalf,
                "\"Spring " + table + ".dat\" is damaged (database disk image is malformed).");
            // A scribbled file's message is matched by its start up to "Page ".
            row("scribbled", Scribbled, "\"@\" is damaged: Page ");
            row("read-only", FileReadOnly, "");
        }
    }

    // A source race is only read: damage in it stops the join by name, and a read-only one joins.
    void damagedJoinSource()
    {
        QFETCH(QString, table);
        QFETCH(int, damage);
        QFETCH(QString, message);
        HostileRig rig;
        // Autumn adds cars 501 and 502, which are not in Spring, so a whole join holds 150 + 2
        // racers and 600 + 2 results.
        rig.makeRace("Autumn", {501, 502});
        const QString path = rig.pathOf("Spring " + table + ".dat");
        message.replace("@", QDir::toNativeSeparators(path));
        std::unique_ptr<Unwritable> locked;
        if (!inflict(rig, path, Damage(damage), locked))
            QSKIP("this filesystem cannot make a file unwritable for this user");
        const QList<QByteArray> spring = rig.raceBytes("Spring"), autumn = rig.raceBytes("Autumn");
        const QStringList outside = rig.outside();

        // Answers in order: confirm, name the new race "Joined", then pick Spring and Autumn as
        // sources.
        rig.dialogs.answer(B::Yes).answerInput("Joined").answerFiles(
            {rig.pathOf("Spring.hk2"), rig.pathOf("Autumn.hk2")});
        rig.run([&] { RaceJoin::join(*rig.recalc); });

        QCOMPARE(rig.outside(), outside);
        // Both sources stay byte-identical whether the join succeeds or is refused.
        QCOMPARE(rig.raceBytes("Spring"), spring);
        QCOMPARE(rig.raceBytes("Autumn"), autumn);
        if (message.isEmpty()) {
            QCOMPARE(rig.dialogs.texts("critical"), QStringList{});
            QCOMPARE(rig.session->RaceName(), QString("Joined"));
            QCOMPARE(rig.session->store().racerCount(), rig.springRacers.size() + 2);
            QCOMPARE(int(rig.session->store().heats().size()), rig.springResults + 2);
            return;
        }
        QCOMPARE(rig.dialogs.texts("critical").size(), 1);
        QVERIFY2(rig.dialogs.texts("critical").first().contains(message),
                 qPrintable(rig.dialogs.texts("critical").first()));
        QCOMPARE(rig.session->RaceName(), QString("Pinewood"));
        // A refused join leaves no race named Joined and none of its files, and Pinewood still
        // takes writes.
        QVERIFY(!RaceFiles(*rig.folder).exists("Joined"));
        for (const QString& f : RaceFiles::raceFiles("Joined"))
            QVERIFY2(!QFile::exists(rig.pathOf(f)), qPrintable(f));
        QVERIFY(writeInto(rig, "racers")());
    }

    void hostileRaceNames_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("input");       // "^" stands for the folder that holds the data folder
        QTest::addColumn<QString>("taken");       // the race name used; empty: refused
        QTest::addColumn<QStringList>("notices"); // "@" stands for the data folder
        // The notice given when a picked path lies outside the data folder.
        const QString folders = "Folders other than @ not allowed.\nOnly files in @ will be used.";
        const auto refused = [](const QString& name, const QString& character) {
            return QStringList{"The name " + name +
                               " cannot be used: a race name may not hold the character " + character +
                               ".\nNothing was changed."};
        };
        const QString noName = "A race needs a name. Nothing was changed.";
        const QString spaces = "Spaces in name not allowed. Removed.";
        // lone holds an unpaired high surrogate, 0xD800; the refusal quotes it in decimal as
        // 55296, just as the tab appears as code 9.
        const QString tab = QString("a\tb"), lone = QString("ab") + QChar(0xD800) + "c";
        struct Name
        {
            const char* tag;
            QString input;
            QString picked; // the name a picked file gives
            QStringList pickedNotices;
            QString typed; // the name a typed one gives
            QStringList typedNotices;
        };
        // A picked file with folders keeps only its last name part and adds a notice, while a
        // typed name with a slash is refused. Quotes and control characters are refused either
        // way. Long names are cut to eight characters. The three spaces of a blank name bring
        // three space notices, then the no-name notice.
        const QList<Name> names = {
            {"up a folder", "../x", "x", {folders}, "", refused("../x", "/")},
            {"in the sibling folder", "^/other/x", "x", {folders}, "", refused("^/other/x", "/")},
            {"slash", "a/b", "b", {folders}, "", refused("a/b", "/")},
            {"backslash", "a\\b", "b", {folders}, "", refused("a\\b", "\\")},
            {"double quote", "a\"b", "", refused("a\"b", "\""), "", refused("a\"b", "\"")},
            {"single quote", "a'b", "a'b", {}, "a'b", {}},
            {"semicolon", "a;--", "a;--", {}, "a;--", {}},
            {"percent signs", "%1%2", "%1%2", {}, "%1%2", {}},
            {"control character", tab, "", refused(tab, "with code 9"), "", refused(tab, "with code 9")},
            {"300 characters",
             QString(300, 'w'),
             "wwwwwwww",
             {"The name you use is limited to 8 characters.\n\n   The name that will be used is wwwwwwww"},
             "wwwwwwww",
             {"The name you use is limited to 8 characters.\n\n   The name that will be used is wwwwwwww"}},
            {"unpaired surrogate", lone, "", refused(lone, "with code 55296"), "",
             refused(lone, "with code 55296")},
            // An empty input box is left as a cancel is.
            {"empty", "", "", {noName}, "", {}},
            {"blank", "   ", "", {spaces, spaces, spaces, noName}, "", {spaces, spaces, spaces, noName}},
        };
        // Four operations times thirteen names give 52 rows. Join asks for its name in an input
        // box, so it takes the typed columns; the others pick a file.
        for (const QString operation : {"create", "save as", "join", "delete"})
            for (const Name& n : names) {
                const bool typed = operation == "join";
                QTest::addRow("%s %s", qPrintable(operation), n.tag)
                    << operation << n.input << (typed ? n.typed : n.picked)
                    << (typed ? n.typedNotices : n.pickedNotices);
            }
    }

    // A name is taken inside the data folder or refused aloud; nothing outside it changes.
    void hostileRaceNames()
    {
        QFETCH(QString, operation);
        QFETCH(QString, input);
        QFETCH(QString, taken);
        QFETCH(QStringList, notices);
        HostileRig rig;
        rig.makeRace("Autumn", {501, 502});
        input.replace("^", rig.root());
        for (QString& n : notices)
            n.replace("^", rig.root()).replace("@", QDir::toNativeSeparators(rig.dataPath()));
        // Car 77 marks Pinewood, so a refused operation can be shown to have left the open race as
        // it was; the count is what save as must copy.
        RacerEntryOps::addRacer(rig.session->store(), 77, {}, true);
        const int pinewoodRacers = rig.session->store().racerCount();
        // A name starting with the root folder is used as it stands; any other name is put inside
        // the data folder. "../x" becomes dataPath/../x.hk2, which lands on the decoy race beside
        // the data folder.
        const QString picked =
            input.startsWith(rig.root()) ? input + ".hk2" : rig.dataPath() + "/" + input + ".hk2";
        // A delete that is expected to go through needs the race to exist first.
        if (operation == "delete" && !taken.isEmpty())
            QVERIFY(!RaceFiles(*rig.folder).createRace(taken));
        const QStringList dataFiles = QDir(rig.dataPath()).entryList(QDir::Files);
        const QStringList outside = rig.outside();

        if (operation == "create") {
            rig.dialogs.answerFile(picked);
            rig.run([&] { rig.session->openOrCreateRace(); });
        } else if (operation == "save as") {
            rig.dialogs.answer(B::Yes).answerFile(picked);
            rig.run([&] { rig.session->saveRaceAs(); });
        } else if (operation == "join") {
            rig.dialogs.answer(B::Yes).answerInput(input);
            if (!taken.isEmpty())
                rig.dialogs.answerFiles({rig.pathOf("Spring.hk2"), rig.pathOf("Autumn.hk2")});
            rig.run([&] { RaceJoin::join(*rig.recalc); });
        } else {
            rig.dialogs.answer(B::Ok).answerFile(picked);
            rig.run([&] { rig.session->deleteRace(); });
        }

        // Every scripted answer must have been used, and no error may have been shown.
        QVERIFY(rig.dialogs.scriptDone());
        QCOMPARE(rig.dialogs.texts("critical"), QStringList{});
        QCOMPARE(rig.outside(), outside);
        RaceFiles races(*rig.folder);
        // When the name is refused, the data folder's file list is unchanged and Pinewood, still
        // holding car 77, stays open.
        if (taken.isEmpty()) {
            QCOMPARE(rig.dialogs.texts("notice"), notices);
            QCOMPARE(QDir(rig.dataPath()).entryList(QDir::Files), dataFiles);
            QCOMPARE(rig.session->RaceName(), QString("Pinewood"));
            QVERIFY(rig.session->store().racerByCar(77));
            return;
        }
        // Deleting adds its own notice after any name notices, removes every file of the race, and
        // leaves Pinewood open.
        if (operation == "delete") {
            QCOMPARE(rig.dialogs.texts("notice"),
                     notices + QStringList{"  " + taken + " - Dataset deleted."});
            QVERIFY(!races.exists(taken));
            for (const QString& f : RaceFiles::raceFiles(taken))
                QVERIFY2(!QFile::exists(rig.pathOf(f)), qPrintable(f));
            QCOMPARE(rig.session->RaceName(), QString("Pinewood"));
            return;
        }
        QCOMPARE(rig.dialogs.texts("notice"), notices);
        QCOMPARE(rig.session->RaceName(), taken);
        QCOMPARE(rig.session->store().raceName(), taken);
        for (const QString& f : RaceFiles::raceFiles(taken))
            QVERIFY2(QFile::exists(QDir(rig.dataPath()).filePath(f)), qPrintable(f));
        const int racers = rig.session->store().racerCount();
        // A created race is empty, save as copies Pinewood including car 77, and a join holds
        // Spring's 150 racers plus Autumn's 2.
        QCOMPARE(racers, operation == "create"    ? 0
                         : operation == "save as" ? pinewoodRacers
                                                  : int(rig.springRacers.size()) + 2);
        // The race works under its name: a racer added is read back.
        RacerEntryOps::addRacer(rig.session->store(), 4321, {}, true);
        QVERIFY(rig.session->store().racerByCar(4321));
    }
};

QTEST_GUILESS_MAIN(TestHostileInput)
#include "test_hostile_input.moc"
