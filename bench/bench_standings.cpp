// The full rebuild and the places alone on a race of 2000 racers and 48,000 results, each as a
// ratio to the floor measured beside it in the same run: one read of the racer and heat tables
// and every racer row written once in one transaction.

#include "BenchSupport.h"
#include "RaceStoreSql.h"

#include "standings/Standings.h"

#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {

struct BenchRace : GeneratedRace
{
    BenchRace() : GeneratedRace(RaceShape{})
    {
        // What the main window does when the rebuild asks for the captions: the progress and
        // the record line once more. The operator waits for it too, so it is timed with it.
        QObject::connect(recalc.get(), &RaceRecalculation::recalculated, [this] {
            session->CaptionCalculate(TimerLaneFacts{});
            recalc->refreshRecord();
        });
    }

    static BenchRace& get()
    {
        static BenchRace race;
        return race;
    }
};

// Every derived figure out of date, so the rebuild has all of it to write.
void makeStale(RaceStore& store)
{
    RaceStoreSql::exec(store, "UPDATE Racers SET R_AVG = 0, HEATS_RUN = 0, PLACE = NULL");
    RaceStoreSql::exec(store, "UPDATE Teams SET Runs = NULL, T_Avg = NULL");
}

void countRace(benchmark::State& state)
{
    BenchRace& race = BenchRace::get();
    state.counters["racers"] = race.store().racerCount();
    state.counters["results"] = RaceGenerator::resultCount(race.store());
}

void BM_Floor(benchmark::State& state)
{
    BenchRace& race = BenchRace::get();
    double total = 0;
    for (auto _ : state) {
        const double s = timed([&] { floorPass(race.store()); });
        total += s;
        state.SetIterationTime(s);
    }
    reportAgainstFloor(state, total, total);
    countRace(state);
}

void BM_FullRecalculation(benchmark::State& state)
{
    BenchRace& race = BenchRace::get();
    measureAgainstFloor(
        state, race.store(), [&] { makeStale(race.store()); },
        [&] { race.recalc->recalculate(RaceRecalculation::Sender::Other); });
    countRace(state);
}

// A rebuild that finds every figure right: it reads and checks, and writes only the team rows.
void BM_FullRecalculationNothingStale(benchmark::State& state)
{
    BenchRace& race = BenchRace::get();
    race.recalc->recalculate(RaceRecalculation::Sender::Other);
    measureAgainstFloor(
        state, race.store(), [] {}, [&] { race.recalc->recalculate(RaceRecalculation::Sender::Other); });
    countRace(state);
}

void BM_CalcPlaces(benchmark::State& state)
{
    BenchRace& race = BenchRace::get();
    measureAgainstFloor(
        state, race.store(), [&] { RaceStoreSql::exec(race.store(), "UPDATE Racers SET PLACE = NULL"); },
        [&] { Standings::CalcPlaces(race.store(), race.session->settings().TieTime); });
    countRace(state);
}

} // namespace

BENCHMARK(BM_Floor)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FullRecalculation)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_FullRecalculationNothingStale)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CalcPlaces)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv);
}
