#pragma once

#include "RaceGenerator.h"
#include "core/Dialogs.h"
#include "operations/RaceRecalculation.h"
#include "operations/RaceSession.h"
#include "racing/RaceProgress.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>
#include <memory>

class RaceStore;

// Nothing a benchmark runs asks the operator anything.
class SilentDialogs : public Dialogs
{
public:
    void notice(const QString&) override {}
    void critical(const QString&) override {}
    Button confirm(const QString&, const QList<Button>& buttons) override { return buttons.last(); }
    std::optional<QString> input(const QString&, const QString&, const QString&) override
    {
        return std::nullopt;
    }
    std::optional<QString> openFile(const FileDialog&) override { return std::nullopt; }
    QStringList openFiles(const FileDialog&) override { return {}; }
    std::optional<QString> saveFile(const FileDialog&) override { return std::nullopt; }
};

// A generated race named "Bench" in a folder of its own, open, with the recalculation and the
// race progress beside it.
struct GeneratedRace
{
    QTemporaryDir dir;
    SilentDialogs dialogs;
    std::unique_ptr<RaceSession> session;
    std::unique_ptr<RaceRecalculation> recalc;

    explicit GeneratedRace(const RaceShape& shape);
    RaceStore& store() { return session->store(); }
};

// A generated race with a heat on the track: the heat link (on the serial ports makePort makes, or
// the real ones)
// and six running racers waiting in heat 1, lanes 1 to 6, whenever asked.
class GroupTablePortMemory;
class SerialPort;
class TimerLink;
struct HeatRace : GeneratedRace
{
    std::unique_ptr<GroupTablePortMemory> memory;
    std::unique_ptr<TimerLink> timer;

    explicit HeatRace(std::function<std::unique_ptr<SerialPort>()> makePort = {});
    ~HeatRace();
    static RaceShape shape();
    void scheduleSix();
};

// A six-lane result block as the timer sends it.
QByteArray sixLaneBlock();
// The floor of an accept pass: one durable commit of six heat rows plus one read of the racer
// table.
void acceptFloor(RaceStore& store);

// Seconds taken by f.
template <class F> double timed(F&& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The floor every figure is a ratio to: the racer and heat tables read once and every racer row
// written once in one transaction.
void floorPass(RaceStore& store);

// Sets x_floor, floor_ms and op_ms from the totals of a run.
void reportAgainstFloor(benchmark::State& state, double opSeconds, double floorSeconds);

// Times op once an iteration with the floor measured beside it on the same store, and reports
// the ratio; prepare runs untimed before each op.
template <class Prepare, class Op>
void measureAgainstFloor(benchmark::State& state, RaceStore& store, Prepare&& prepare, Op&& op)
{
    double floorTotal = 0, opTotal = 0;
    for (auto _ : state) {
        floorTotal += timed([&] { floorPass(store); });
        prepare();
        const double s = timed(op);
        opTotal += s;
        state.SetIterationTime(s);
    }
    reportAgainstFloor(state, opTotal, floorTotal);
}

// The benchmark program's main: the SQL driver plugins need an application object (one is made
// unless the program made its own); atExit runs before it goes.
int runBenchmarks(int argc, char** argv, void (*atExit)() = nullptr);
