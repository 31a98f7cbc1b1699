// "Create Heat Order" for 2000 racers on six lanes: the first period of a fresh race, and
// period 4 with three periods of results behind it (lane history, averages, the heat order
// reversed). Each is reported as a ratio to the floor measured beside it in the same run: one
// read of the racer and heat tables and every racer row written once in one transaction.

#include "BenchSupport.h"
#include "RaceStoreSql.h"

#include "operations/HeatScheduler.h"
#include "operations/SchedulingUi.h"

#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

namespace {

// A generated race whose racers have run `periodsRun` periods and are all free again.
struct BenchRace : GeneratedRace
{
    SchedulingUi ui; // a screen that shows nothing
    int running = 0;

    explicit BenchRace(int periodsRun) : GeneratedRace(shapeFor(periodsRun))
    {
        session->settings().LanesUsedMask = 63;
        running = RaceStoreSql::scalar(store(), "SELECT count(*) FROM Racers WHERE RUNNING = 1").toInt();
    }
    static RaceShape shapeFor(int periodsRun)
    {
        RaceShape shape;
        shape.racers = 2000;
        shape.lanes = 6;
        shape.periods = periodsRun;
        return shape;
    }

    // Kept until main() ends them, while the application object still lives.
    static std::map<int, std::unique_ptr<BenchRace>>& all()
    {
        static std::map<int, std::unique_ptr<BenchRace>> races;
        return races;
    }
    static BenchRace& get(int periodsRun)
    {
        auto& race = all()[periodsRun];
        if (!race)
            race = std::make_unique<BenchRace>(periodsRun);
        return *race;
    }

    // Back to the moment before "Create Heat Order": nobody scheduled.
    void unschedule()
    {
        RaceStoreSql::exec(store(), "UPDATE Racers SET NOT_ASSIGNED = 1, HEAT = NULL, LANE = NULL");
    }

    HeatScheduler::Outcome schedule()
    {
        HeatScheduler scheduler(*session, ui, [this] { recalc->rebuild(); });
        return scheduler.CreateHeatOrder(true);
    }
};

void BM_CreateHeatOrder(benchmark::State& state)
{
    const int periodsRun = int(state.range(0));
    BenchRace& race = BenchRace::get(periodsRun);
    HeatScheduler::Outcome out;
    measureAgainstFloor(
        state, race.store(), [&] { race.unschedule(); }, [&] { out = race.schedule(); });
    // A run that did not place every running car, or had to rebuild first, measured something else.
    if (out.stop != HeatScheduler::Stop::Scheduled || out.placed != race.running || out.repaired ||
        out.period != periodsRun + 1) {
        state.SkipWithError("the period was not scheduled as a whole");
        return;
    }
    state.counters["period"] = out.period;
    state.counters["cars"] = out.placed;
    state.counters["heats"] = out.heats;
    state.counters["results"] = RaceGenerator::resultCount(race.store());
}

} // namespace

// The argument is the number of periods already run: 0 schedules period 1, 3 schedules period 4.
BENCHMARK(BM_CreateHeatOrder)->Arg(0)->Arg(3)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv)
{
    // The races go while the application object still lives.
    return runBenchmarks(argc, argv, [] { BenchRace::all().clear(); });
}
