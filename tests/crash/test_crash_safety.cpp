// The heavy writes, each run in a child process on a generated race and killed with SIGKILL at
// random moments. After every kill the race is opened as the next start would open it: every
// table file passes SQLite's integrity check, the race holds either everything the write stores or
// nothing of it, and a full rebuild finds every stored figure as it is.
//
// HK_CRASH_SEED=<n> repeats the kill moments of an earlier run (the seed is printed).

#include "core/HkError.h"
#include "operations/GroupTablePortMemory.h"
#include "operations/RaceHeat.h"
#include "operations/RaceJoin.h"
#include "operations/RaceRecalculation.h"
#include "operations/RaceSession.h"
#include "operations/RacerImport.h"
#include "store/DataFolder.h"
#include "store/RaceFiles.h"
#include "store/RaceStore.h"
#include "store/SqlConnection.h"
#include "store/TableSchema.h"
#include "support/RaceGenerator.h"
#include "support/RaceStoreSql.h"
#include "support/ResultBlock.h"
#include "support/ScriptedDialogs.h"
#include "timer/TimerLink.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <thread>

namespace {

// The race each write works on, and the races beside it that it must leave alone.
struct Scene
{
    QString race;
    QStringList untouched;
};

Scene sceneOf(const QString& op)
{
    if (op == "saveas")
        return {"Old", {"Big"}};
    if (op == "join")
        return {"A", {"B"}};
    if (op == "joinnew")
        return {"Both", {"A", "B"}};
    return {"Big", {}};
}

constexpr int kImported = 1500;
const QStringList kSixLanes = {"3:3.0117", "1:3.0542", "6:3.1003", "2:3.1478", "5:3.2950", "4:3.3321"};

// ------------------------------------------------------------------------------------------------
// The child: the program on the folder, doing one write.
// ------------------------------------------------------------------------------------------------

void ready()
{
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
}

// Renames as the program makes them, but the process dies at the given one.
class DyingRename : public RaceFiles
{
public:
    DyingRename(const DataFolder& folder, int dieAt) : RaceFiles(folder), m_dieAt(dieAt) {}

protected:
    bool renameFile(const QString& from, const QString& to) const override
    {
        if (++m_calls == m_dieAt)
            ::raise(SIGKILL);
        return RaceFiles::renameFile(from, to);
    }

private:
    int m_dieAt;
    mutable int m_calls = 0;
};

int runChild(const QString& op, const QString& path, int dieAtRename)
{
    const DataFolder folder(path);
    folder.ensureInstalled();
    ScriptedDialogs dialogs;
    RaceSession session(folder, dialogs);
    session.OpenDataFiles(op == "saveas" ? "Big" : op == "joinnew" ? "A" : sceneOf(op).race);
    RaceRecalculation recalc(session);

    if (op == "accept") {
        GroupTablePortMemory memory(path);
        TimerLink timer(dialogs, memory);
        RaceHeat heat(session, timer);
        heat.loadLineup();
        timer.TimerReply() = resultBlock(kSixLanes);
        heat.showResults();
        ready();
        if (heat.accept(63).stored != 6)
            return 2;
    } else if (op == "rebuild") {
        ready();
        recalc.recalculate(RaceRecalculation::Sender::Other);
    } else if (op == "import") {
        dialogs.answerFile(QDir(path).filePath("entries.txt"));
        ready();
        // No entry screen is open: there is no racer being edited to leave.
        if (RacerImport::importFile(recalc, [] {}).added != kImported)
            return 2;
    } else if (op == "saveas" && dieAtRename > 0) {
        // The file step of Save As alone, after the settings it stores first.
        session.StoreUserSettings();
        ready();
        DyingRename(folder, dieAtRename).copyRace("Big", "Old");
        return 2;
    } else if (op == "saveas") {
        dialogs.answer(Dialogs::Button::Yes)
            .answerFile(QDir(path).filePath("Old.hk2"))
            .answer(Dialogs::Button::Ok);
        ready();
        session.saveRaceAs();
        if (session.RaceName() != "Old")
            return 2;
    } else if (op == "join" || op == "joinnew") {
        dialogs.answer(Dialogs::Button::Yes)
            .answerInput(sceneOf(op).race)
            .answerFiles({QDir(path).filePath("A.hk2"), QDir(path).filePath("B.hk2")});
        if (op == "join")
            dialogs.answer(Dialogs::Button::Ok); // the existing race takes the others in
        ready();
        RaceJoin::join(recalc);
    } else {
        return 3;
    }
    if (!dialogs.scriptDone())
        return 2;
    std::fputs("done\n", stdout);
    std::fflush(stdout);
    return 0;
}

// ------------------------------------------------------------------------------------------------
// The parent: the races before the write, and what a start finds after a kill.
// ------------------------------------------------------------------------------------------------

RaceShape shape(int racers, int periods, quint32 seed)
{
    RaceShape s;
    s.racers = racers;
    s.periods = periods;
    s.seed = seed;
    return s;
}

// Opens the race as the program does, rebuilds it and closes it again: the child's own open stores
// nothing new, and every figure is the one a rebuild makes.
void settle(const DataFolder& folder, const QString& race)
{
    ScriptedDialogs dialogs;
    RaceSession session(folder, dialogs);
    session.OpenDataFiles(race);
    RaceRecalculation(session).recalculate(RaceRecalculation::Sender::Other);
    session.CloseRaceTables();
}

// The folder each write starts from.
void prepare(const QString& op, const QString& path)
{
    const DataFolder folder(path);
    folder.ensureInstalled();
    if (op == "saveas") {
        RaceGenerator::createRace(folder, "Big", shape(2000, 6, 1));
        RaceGenerator::createRace(folder, "Old", shape(150, 4, 2));
        settle(folder, "Big");
        settle(folder, "Old");
        return;
    }
    if (op == "join" || op == "joinnew") {
        RaceGenerator::createRace(folder, "A", shape(700, 6, 3));
        RaceGenerator::createRace(folder, "B", shape(800, 6, 4));
        settle(folder, "A");
        settle(folder, "B");
        return;
    }
    RaceGenerator::createRace(folder, "Big", shape(op == "import" ? 300 : 2000, 6, 5));
    {
        RaceStore store;
        store.open(folder, "Big");
        if (op == "accept") {
            // Six running, competing racers wait in heat 1, one a lane.
            QSqlQuery q = RaceStoreSql::exec(
                store, "SELECT RecordID FROM Racers WHERE RUNNING = 1 AND FIRST NOT LIKE '.%' "
                       "ORDER BY RecordID LIMIT 6");
            QVariantList ids;
            while (q.next())
                ids << q.value(0);
            for (int lane = 1; lane <= ids.size(); ++lane)
                RaceStoreSql::exec(
                    store, "UPDATE Racers SET HEAT = 1, LANE = ?, NOT_ASSIGNED = 0 WHERE RecordID = ?",
                    {lane, ids[lane - 1]});
        }
    }
    settle(folder, "Big");
    if (op == "rebuild") {
        // Figures gone stale: the rebuild has every racer and team to write.
        RaceStore store;
        store.open(folder, "Big");
        RaceStoreSql::exec(store, "UPDATE Racers SET R_AVG = 0, HEATS_RUN = 0, PLACE = ''");
        RaceStoreSql::exec(store, "DELETE FROM Teams");
    } else if (op == "import") {
        QFile f(QDir(path).filePath("entries.txt"));
        if (!f.open(QIODevice::WriteOnly))
            throw HkError("cannot write the import file");
        for (int i = 0; i < kImported; ++i)
            f.write(QString("New%1,Entrant%1,D%2,P%3,A%4,Imported,\r\n")
                        .arg(i)
                        .arg(i % 7 + 1)
                        .arg(i % 5 + 1)
                        .arg(i % 3 + 1)
                        .toLatin1());
    }
}

void copyFolder(const QString& from, const QString& to)
{
    for (const QString& name : QDir(from).entryList(QDir::Files))
        if (!QFile::copy(QDir(from).filePath(name), QDir(to).filePath(name)))
            throw HkError("cannot copy " + name);
}

// Every row of each table file of a race, in row order, as one digest per file.
QStringList digests(const QString& path, const QString& race)
{
    QStringList out;
    for (const QString& table : {QString("racers"), QString("heats"), QString("teams"), QString("group")}) {
        const QString file = RaceStore::fileName(race, table);
        const QString filePath = DataFolder(path).resolve(file);
        if (!QFileInfo::exists(filePath)) {
            out << table + " missing";
            continue;
        }
        SqlConnection c(filePath);
        const QString name = TableSchema::of(*TableSchema::kindOfFile(file)).tableName;
        QSqlQuery q = c.exec(QString("SELECT * FROM %1 ORDER BY rowid").arg(name));
        QCryptographicHash hash(QCryptographicHash::Sha1);
        while (q.next()) {
            const QSqlRecord r = q.record();
            for (int i = 0; i < r.count(); ++i) {
                const QVariant v = r.value(i);
                hash.addData((v.isNull()                        ? QString("\1")
                              : v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 17)
                                                                : v.toString())
                                 .toUtf8());
                hash.addData(QByteArrayView("\0", 1));
            }
            hash.addData(QByteArrayView("\n"));
        }
        out << table + " " + hash.result().toHex().left(12);
    }
    return out;
}

// Every figure the rebuild derives, bit for bit; teams by name, since the rebuild makes their rows
// anew.
QStringList figures(const RaceStore& store)
{
    QStringList out;
    auto exact = [](const QVariant& v) {
        return v.isNull() ? QString("-") : QString::number(v.toDouble(), 'g', 17);
    };
    QSqlQuery q = RaceStoreSql::exec(
        store, "SELECT RecordID, CAR_NUM, R_AVG, HEATS_RUN, COALESCE(PLACE, '') FROM Racers "
               "ORDER BY RecordID");
    while (q.next())
        out << QString("racer %1 car %2: %3 %4 %5")
                   .arg(q.value(0).toString(), q.value(1).toString(), exact(q.value(2)),
                        q.value(3).toString(), q.value(4).toString());
    QSqlQuery t =
        RaceStoreSql::exec(store, "SELECT GroupN, Team, Runs, T_Avg FROM Teams ORDER BY GroupN, Team");
    while (t.next())
        out << QString("team %1/%2: %3 %4")
                   .arg(t.value(0).toString(), t.value(1).toString(), exact(t.value(2)), exact(t.value(3)));
    return out;
}

// The first lines where two lists part, for a readable failure.
QString firstDifference(const QStringList& a, const QStringList& b)
{
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i)
        if (a.value(i) != b.value(i))
            return QString("stored \"%1\", rebuilt \"%2\"").arg(a.value(i), b.value(i));
    return {};
}

struct Race
{
    QStringList digests;
    int racers = 0;
    int heats = 0;
    int waiting = 0;         // racers scheduled and not yet run
    bool consistent = false; // a rebuild finds every stored figure as it is
    QString difference;
};

// The race as the next start of the program finds it.
Race open(const QString& path, const QString& race)
{
    const DataFolder folder(path);
    folder.ensureInstalled();
    Race out;
    if (!RaceFiles(folder).exists(race)) {
        // No race has nothing to disagree with a rebuild.
        out.digests = {"no race"};
        out.consistent = true;
        return out;
    }
    ScriptedDialogs dialogs;
    RaceSession session(folder, dialogs);
    session.OpenDataFiles(race);
    out.digests = digests(path, race);
    RaceStore& store = session.store();
    out.racers = store.racerCount();
    out.heats = RaceStoreSql::scalar(store, "SELECT count(*) FROM Heats").toInt();
    out.waiting = RaceStoreSql::scalar(store, "SELECT count(*) FROM Racers WHERE NOT_ASSIGNED = 0").toInt();
    const QStringList stored = figures(store);
    RaceRecalculation recalc(session);
    QStringList rebuilt;
    {
        // Never committed: the check leaves the race as it found it.
        RaceStore::Transaction tx(store);
        recalc.rebuild();
        rebuilt = figures(store);
    }
    out.consistent = stored == rebuilt;
    out.difference = firstDifference(stored, rebuilt);
    return out;
}

// SQLite's own check of every table file in the folder; the problems found.
QStringList damagedFiles(const QString& path)
{
    QStringList out;
    for (const QString& name : QDir(path).entryList({"*.dat"}, QDir::Files)) {
        try {
            SqlConnection c(QDir(path).filePath(name));
            const QString check = c.scalar("PRAGMA integrity_check").toString();
            if (check != "ok")
                out << name + ": " + check;
        } catch (const HkError& e) {
            out << name + ": " + e.message();
        }
    }
    return out;
}

class Child
{
public:
    Child(const QString& op, const QString& path, int dieAtRename = 0)
    {
        m_process.setProgram(QCoreApplication::applicationFilePath());
        QStringList args{"--child", op, path};
        if (dieAtRename > 0)
            args << QString::number(dieAtRename);
        m_process.setArguments(args);
        m_process.start();
    }
    ~Child()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(-1);
        }
    }

    // Waits until the child says `line`: "ready" when the write is about to begin, "done" once
    // it has ended.
    bool waitFor(const QByteArray& line)
    {
        QElapsedTimer t;
        t.start();
        while (!m_out.contains(line + "\n") && t.elapsed() < 120000) {
            if (!m_process.waitForReadyRead(1000) && m_process.state() == QProcess::NotRunning)
                break;
            m_out += m_process.readAllStandardOutput();
        }
        return m_out.contains(line + "\n");
    }
    bool finish()
    {
        m_process.waitForFinished(-1);
        m_out += m_process.readAllStandardOutput();
        return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0 &&
               m_out.contains("done\n");
    }
    bool crashed() const { return m_process.exitStatus() == QProcess::CrashExit; }
    // SIGKILL unless it has finished by now; true when it was killed.
    bool kill()
    {
        if (m_process.state() == QProcess::NotRunning)
            return false;
        m_process.kill();
        m_process.waitForFinished(-1);
        return m_process.exitStatus() == QProcess::CrashExit;
    }
    QString report()
    {
        return QString("exit %1, output: %2 %3")
            .arg(m_process.exitCode())
            .arg(QString::fromLocal8Bit(m_out), QString::fromLocal8Bit(m_process.readAllStandardError()));
    }

private:
    QProcess m_process;
    QByteArray m_out;
};

quint32 crashSeed()
{
    static const quint32 seed = [] {
        bool ok = false;
        const quint32 s = qEnvironmentVariable("HK_CRASH_SEED").toUInt(&ok);
        return ok ? s : QRandomGenerator::system()->generate();
    }();
    return seed;
}

// A write's starting folder, the races as they are before it, and as one whole run leaves them.
struct Prepared
{
    QTemporaryDir pristine;
    Scene scene;
    std::map<QString, Race> before;
    Race after;
    double seconds = 0; // from the start of the write to its end
};

} // namespace

class TestCrashSafety : public QObject
{
    Q_OBJECT

    std::map<QString, std::unique_ptr<Prepared>> m_prepared;

    // Made once for each write; null after a failure, which has been told.
    const Prepared* prepared(const QString& op)
    {
        auto& slot = m_prepared[op];
        try {
            if (!slot)
                makePrepared(op, slot);
        } catch (const HkError& e) {
            QTest::qFail(qPrintable("preparing " + op + ": " + e.message()), __FILE__, __LINE__);
        }
        return slot.get();
    }

    void makePrepared(const QString& op, std::unique_ptr<Prepared>& slot)
    {
        auto p = std::make_unique<Prepared>();
        p->scene = sceneOf(op);
        prepare(op, p->pristine.path());
        for (const QString& race : QStringList{p->scene.race} + p->scene.untouched) {
            QTemporaryDir probe;
            copyFolder(p->pristine.path(), probe.path());
            p->before[race] = open(probe.path(), race);
        }
        const Race& was = p->before[p->scene.race];
        QVERIFY2(was.consistent == (op != "rebuild"), qPrintable(was.difference));

        QTemporaryDir whole;
        copyFolder(p->pristine.path(), whole.path());
        {
            Child child(op, whole.path());
            QVERIFY2(child.waitFor("ready"), qPrintable(child.report()));
            QElapsedTimer t;
            t.start();
            QVERIFY2(child.waitFor("done"), qPrintable(child.report()));
            p->seconds = t.nsecsElapsed() / 1e9;
            QVERIFY2(child.finish(), qPrintable(child.report()));
        }
        p->after = open(whole.path(), p->scene.race);
        const Race& after = p->after;
        QVERIFY2(after.consistent, qPrintable(after.difference));
        QVERIFY(after.digests != was.digests);
        if (op == "accept") {
            QCOMPARE(after.heats, was.heats + 6);
            QCOMPARE(after.waiting, 0);
        } else if (op == "import") {
            QCOMPARE(after.racers, was.racers + kImported);
        } else if (op == "saveas") {
            QCOMPARE(after.digests, p->before["Big"].digests);
        } else if (op == "join") {
            QCOMPARE(after.heats, was.heats + p->before["B"].heats);
        } else if (op == "joinnew") {
            QCOMPARE(after.heats, p->before["A"].heats + p->before["B"].heats);
        }
        qInfo("%s: %.1f ms from the start of the write to its end", qPrintable(op), p->seconds * 1e3);
        slot = std::move(p);
    }

    // What the next start finds after the child was killed: sound files, the race either as it was
    // or as the whole write leaves it and consistent with a rebuild, the other races untouched,
    // nothing half-done left beside them.
    void verifyAfterKill(const QString& dir, const QString& op, const Prepared& p, const QString& where,
                         bool* asItWas)
    {
        Race now;
        try {
            now = open(dir, p.scene.race);
        } catch (const HkError& e) {
            QFAIL(qPrintable(where + ": the race does not open: " + e.message()));
        }
        const QStringList damaged = damagedFiles(dir);
        QVERIFY2(damaged.isEmpty(), qPrintable(where + ": " + damaged.join("; ")));
        const Race& was = p.before.at(p.scene.race);
        *asItWas = now.digests == was.digests;
        QVERIFY2(*asItWas || now.digests == p.after.digests,
                 qPrintable(QString("%1: the race is neither as it was (%2) nor as the whole write leaves it "
                                    "(%3), but %4")
                                .arg(where, was.digests.join(", "), p.after.digests.join(", "),
                                     now.digests.join(", "))));
        // Only the rebuild starts from figures that are not what a rebuild makes.
        if (!(op == "rebuild" && *asItWas))
            QVERIFY2(now.consistent, qPrintable(where + ": " + now.difference));
        for (const QString& race : p.scene.untouched)
            QVERIFY2(digests(dir, race) == p.before.at(race).digests,
                     qPrintable(where + ": " + race + " changed"));
        const QStringList leftovers =
            QDir(dir).entryList({"*.copying", "*.replaced", "*.saving"}, QDir::Files);
        QVERIFY2(leftovers.isEmpty(), qPrintable(where + ": left " + leftovers.join(", ")));
    }

private slots:
    void initTestCase()
    {
        qInfo("kill moments from seed %u; HK_CRASH_SEED=%u repeats them", crashSeed(), crashSeed());
    }

    void killedWriteIsAllOrNothing_data()
    {
        QTest::addColumn<QString>("op");
        QTest::newRow("accept pass of a heat") << "accept";
        QTest::newRow("full rebuild") << "rebuild";
        QTest::newRow("racer import") << "import";
        QTest::newRow("save as over an existing race") << "saveas";
        QTest::newRow("join into an existing race") << "join";
        QTest::newRow("join into a new race") << "joinnew";
    }

    // Killed after a random delay within the time a whole write takes.
    void killedWriteIsAllOrNothing()
    {
        QFETCH(QString, op);
        const Prepared* p = prepared(op);
        if (!p)
            return; // the failure is told

        std::mt19937 random(crashSeed() ^ qHash(op));
        std::uniform_int_distribution<qint64> delay(0, qint64(p->seconds * 1e6));
        int sawBefore = 0, sawAfter = 0;
        for (int kill = 1; kill <= 20; ++kill) {
            QTemporaryDir dir;
            copyFolder(p->pristine.path(), dir.path());
            const qint64 us = delay(random);
            {
                Child child(op, dir.path());
                QVERIFY2(child.waitFor("ready"), qPrintable(child.report()));
                std::this_thread::sleep_for(std::chrono::microseconds(us));
                if (!child.kill())
                    QVERIFY2(child.finish(), qPrintable(child.report()));
            }
            bool asItWas = false;
            verifyAfterKill(dir.path(), op, *p, QString("kill %1, %2 us into the write").arg(kill).arg(us),
                            &asItWas);
            if (QTest::currentTestFailed())
                return;
            (asItWas ? sawBefore : sawAfter)++;
        }
        qInfo("%s: after the kills %d found the race as it was, %d with the write complete", qPrintable(op),
              sawBefore, sawAfter);
    }

    void saveAsKilledAtEachRename_data()
    {
        QTest::addColumn<int>("rename"); // the rename the process dies at, counted from 1
        // Nine files go aside, then nine take their places.
        QTest::newRow("the first old file going aside") << 1;
        QTest::newRow("an old file in the middle going aside") << 5;
        QTest::newRow("the old marker going aside") << 9;
        QTest::newRow("the first new file moving in") << 10;
        QTest::newRow("a new file in the middle moving in") << 14;
        QTest::newRow("the new marker moving in") << 18;
    }

    // The moments between the renames that replace the target's files are too short for a random
    // kill to find: the child dies at each of them in turn.
    void saveAsKilledAtEachRename()
    {
        QFETCH(int, rename);
        const Prepared* p = prepared("saveas");
        if (!p)
            return; // the failure is told
        QTemporaryDir dir;
        copyFolder(p->pristine.path(), dir.path());
        {
            Child child("saveas", dir.path(), rename);
            QVERIFY2(child.waitFor("ready"), qPrintable(child.report()));
            child.finish();
            QVERIFY2(child.crashed(), qPrintable(child.report()));
        }
        bool asItWas = false;
        verifyAfterKill(dir.path(), "saveas", *p, QString("died at rename %1").arg(rename), &asItWas);
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if ((argc == 4 || argc == 5) && QByteArray(argv[1]) == "--child") {
        try {
            return runChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                            argc == 5 ? QByteArray(argv[4]).toInt() : 0);
        } catch (const HkError& e) {
            std::fprintf(stderr, "%s\n", qPrintable(e.message()));
            return 1;
        }
    }
    TestCrashSafety test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_crash_safety.moc"
