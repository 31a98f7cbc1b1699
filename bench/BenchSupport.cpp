/*
 * Builds the fixtures and measuring pieces the benchmark programs share: a generated race opened
 * in a temporary folder, that race with a timer link and six racers put in heat 1, a six-lane
 * result block, the floor passes each figure is divided by, and the programs' main. The floors
 * read and write the same store the measured operation uses.
 */
#include "BenchSupport.h"
#include "RaceStoreSql.h"

#include "operations/GroupTablePortMemory.h"
#include "store/DataFolder.h"
#include "store/RaceRows.h"
#include "store/RaceStore.h"
#include "timer/SerialPort.h"
#include "timer/TimerLink.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <optional>
#include <vector>

GeneratedRace::GeneratedRace(const RaceShape& shape)
{
    const DataFolder folder(dir.path());
    // The folder is installed and the race created before the session opens it, and the session
    // exists before the recalculation is built on it.
    folder.ensureInstalled();
    RaceGenerator::createRace(folder, "Bench", shape);
    session = std::make_unique<RaceSession>(folder, dialogs);
    session->OpenDataFiles("Bench");
    recalc = std::make_unique<RaceRecalculation>(*session);
}

HeatRace::HeatRace(std::function<std::unique_ptr<SerialPort>()> makePort) : GeneratedRace(shape())
{
    memory = std::make_unique<GroupTablePortMemory>(dir.path());
    timer = std::make_unique<TimerLink>(dialogs, *memory, std::move(makePort));
    timer->bindSettings(&session->settings());
    // Starts with every racer unassigned, so the first scheduleSix finds no heat already filled.
    RaceStoreSql::exec(store(), "UPDATE Racers SET NOT_ASSIGNED = 1");
}

HeatRace::~HeatRace() = default;

RaceShape HeatRace::shape()
{
    RaceShape s;
    s.racers = 2000;
    s.periods = 6;
    return s;
}

void HeatRace::scheduleSix()
{
    // Clears only the racers placed last time, so repeated calls never leave more than six
    // assigned.
    RaceStoreSql::exec(store(),
                       "UPDATE Racers SET HEAT = NULL, LANE = NULL, NOT_ASSIGNED = 1 WHERE NOT_ASSIGNED = 0");
    QSqlQuery q =
        RaceStoreSql::exec(store(), "SELECT RecordID FROM Racers WHERE RUNNING = 1 AND FIRST NOT LIKE '.%' "
                                    "ORDER BY RecordID LIMIT 6");
    int lane = 1;
    while (q.next())
        RaceStoreSql::exec(store(),
                           "UPDATE Racers SET HEAT = 1, LANE = ?, NOT_ASSIGNED = 0 WHERE RecordID = ?",
                           {lane++, q.value(0)});
    // Recounts so the race progress agrees with the heat just written.
    session->progress().recountScheduled(store());
}

QByteArray sixLaneBlock()
{
    QByteArray b;
    for (int lane = 1; lane <= 6; ++lane) {
        b += "#" + QByteArray::number(lane) + " \r";
        // Lane 1 sends "#1 " and " 25731 ", lane 6 sends " 29386 "; the block ends with "!".
        b += " " + QByteArray::number(25000 + lane * 731) + " \r";
    }
    return b + "!";
}

void acceptFloor(RaceStore& store)
{
    std::vector<RacerRow> racers = store.racers(RacerOrder::Entry);
    benchmark::DoNotOptimize(racers.data());
    RaceStore::Transaction tx(store);
    for (int lane = 1; lane <= 6; ++lane)
        store.insertHeat(racers[size_t(lane)].CAR_NUM.value_or(0), lane, 2.5 + lane / 100.0);
    tx.commit();
}

void floorPass(RaceStore& store)
{
    std::vector<RacerRow> racers = store.racers(RacerOrder::Entry);
    std::vector<HeatRow> heats;
    heats.reserve(50000);
    QSqlQuery q =
        RaceStoreSql::exec(store, "SELECT RecordID, CAR_NUM, LANE, TIME FROM Heats ORDER BY RecordID");
    while (q.next())
        heats.push_back(
            {q.value(0).toLongLong(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toDouble()});
    benchmark::DoNotOptimize(heats.data());
    RaceStore::Transaction tx(store);
    QSqlQuery u(RaceStoreSql::db(store));
    u.prepare("UPDATE Racers SET R_AVG = ?, HEATS_RUN = ?, PLACE = ? WHERE RecordID = ?");
    for (const RacerRow& r : racers) {
        // Writes back the values just read, so each row is rewritten unchanged.
        u.bindValue(0, r.R_AVG);
        u.bindValue(1, r.HEATS_RUN);
        u.bindValue(2, r.PLACE);
        u.bindValue(3, r.RecordID);
        u.exec();
    }
    tx.commit();
}

void reportAgainstFloor(benchmark::State& state, double opSeconds, double floorSeconds)
{
    const double n = double(state.iterations());
    // With 3 s of op and 1.5 s of floor over 100 iterations: x_floor 2, floor_ms 15, op_ms 30.
    state.counters["x_floor"] = opSeconds / floorSeconds;
    state.counters["floor_ms"] = floorSeconds / n * 1e3;
    state.counters["op_ms"] = opSeconds / n * 1e3;
}

int runBenchmarks(int argc, char** argv, void (*atExit)())
{
    // A benchmark of a screen makes its own application object first.
    std::optional<QCoreApplication> app;
    // Makes an application object only when the program has none.
    if (!QCoreApplication::instance())
        app.emplace(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Runs while the application object made here still exists.
    if (atExit)
        atExit();
    return 0;
}
