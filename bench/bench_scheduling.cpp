// "Create Heat Order" for 2000 racers on six lanes: the first period of a fresh race, and
// period 4 with three periods of results behind it (lane history, averages, the heat order
// reversed). Each is reported as a ratio to the floor measured beside it in the same run: one
// read of the racer and heat tables and every racer row written once in one transaction.

#include "RaceGenerator.h"

#include "core/Dialogs.h"
#include "racing/HeatScheduler.h"
#include "racing/RaceProgress.h"
#include "racing/SchedulingUi.h"
#include "standings/RaceRecalculation.h"
#include "store/DataFolder.h"
#include "store/RaceSession.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <map>
#include <memory>

namespace {

// Nothing here asks the operator anything.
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

// A generated race whose racers have run `periodsRun` periods and are all free again.
struct BenchRace
{
    QTemporaryDir dir;
    SilentDialogs dialogs;
    std::unique_ptr<RaceSession> session;
    std::unique_ptr<RaceRecalculation> recalc;
    RaceProgress progress;
    SchedulingUi ui; // a screen that shows nothing
    int running = 0;

    explicit BenchRace(int periodsRun)
    {
        const DataFolder folder(dir.path());
        folder.ensureInstalled();
        RaceShape shape;
        shape.racers = 2000;
        shape.lanes = 6;
        shape.periods = periodsRun;
        RaceGenerator::createRace(folder, "Bench", shape);
        session = std::make_unique<RaceSession>(folder, dialogs);
        session->OpenDataFiles("Bench");
        session->settings().LanesUsedMask = 63;
        recalc = std::make_unique<RaceRecalculation>(*session);
        running = store().scalar("SELECT count(*) FROM Racers WHERE RUNNING = 1").toInt();
    }
    RaceStore& store() { return session->store(); }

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
    void unschedule() { store().exec("UPDATE Racers SET NOT_ASSIGNED = 1, HEAT = NULL, LANE = NULL"); }

    HeatScheduler::Outcome schedule()
    {
        HeatScheduler scheduler(*session, progress, ui, [this] { recalc->rebuild(); });
        return scheduler.CreateHeatOrder(true);
    }
};

using Clock = std::chrono::steady_clock;

template <class F> double timed(F&& f)
{
    const auto start = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The same floor as the standings benchmark: both tables read once, every racer row written
// once in one transaction.
void floorPass(RaceStore& store)
{
    std::vector<RacerRow> racers = store.racers("RecordID");
    std::vector<HeatRow> heats;
    heats.reserve(50000);
    QSqlQuery q = store.exec("SELECT RecordID, CAR_NUM, LANE, TIME FROM Heats ORDER BY RecordID");
    while (q.next())
        heats.push_back(
            {q.value(0).toLongLong(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toDouble()});
    benchmark::DoNotOptimize(heats.data());
    RaceStore::Transaction tx(store);
    QSqlQuery u(store.db());
    u.prepare("UPDATE Racers SET R_AVG = ?, HEATS_RUN = ?, PLACE = ? WHERE RecordID = ?");
    for (const RacerRow& r : racers) {
        u.bindValue(0, r.R_AVG);
        u.bindValue(1, r.HEATS_RUN);
        u.bindValue(2, r.PLACE);
        u.bindValue(3, r.RecordID);
        u.exec();
    }
    tx.commit();
}

void BM_CreateHeatOrder(benchmark::State& state)
{
    const int periodsRun = int(state.range(0));
    BenchRace& race = BenchRace::get(periodsRun);
    double floorTotal = 0, opTotal = 0;
    HeatScheduler::Outcome out;
    for (auto _ : state) {
        floorTotal += timed([&] { floorPass(race.store()); });
        race.unschedule();
        const double s = timed([&] { out = race.schedule(); });
        opTotal += s;
        state.SetIterationTime(s);
    }
    // A run that did not place every running car, or had to rebuild first, measured something else.
    if (out.stop != HeatScheduler::Stop::Scheduled || out.placed != race.running || out.repaired ||
        out.period != periodsRun + 1) {
        state.SkipWithError("the period was not scheduled as a whole");
        return;
    }
    const double n = double(state.iterations());
    state.counters["x_floor"] = opTotal / floorTotal;
    state.counters["floor_ms"] = floorTotal / n * 1e3;
    state.counters["op_ms"] = opTotal / n * 1e3;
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
    QCoreApplication app(argc, argv); // the SQL driver plugins need it
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    BenchRace::all().clear();
    return 0;
}
