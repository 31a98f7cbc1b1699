// The full rebuild and the places alone on a race of 2000 racers and 48,000 results, each as a
// ratio to the floor measured beside it in the same run: one read of the racer and heat tables
// and every racer row written once in one transaction.

#include "RaceGenerator.h"

#include "core/Dialogs.h"
#include "racing/RaceProgress.h"
#include "standings/RaceRecalculation.h"
#include "standings/Standings.h"
#include "store/DataFolder.h"
#include "store/RaceSession.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>

namespace {

// Nothing here asks the operator anything.
class SilentDialogs : public Dialogs
{
public:
    void notice(const QString&) override {}
    void critical(const QString&) override {}
    Button confirm(const QString&, const QList<Button>& buttons) override { return buttons.last(); }
    std::optional<QString> input(const QString&, const QString&, const QString&) override { return std::nullopt; }
    std::optional<QString> openFile(const FileDialog&) override { return std::nullopt; }
    QStringList openFiles(const FileDialog&) override { return {}; }
    std::optional<QString> saveFile(const FileDialog&) override { return std::nullopt; }
};

struct BenchRace
{
    QTemporaryDir dir;
    SilentDialogs dialogs;
    std::unique_ptr<RaceSession> session;
    std::unique_ptr<RaceRecalculation> recalc;
    RaceProgress progress;

    BenchRace()
    {
        const DataFolder folder(dir.path());
        folder.ensureInstalled();
        RaceGenerator::createRace(folder, "Bench", RaceShape{});
        session = std::make_unique<RaceSession>(folder, dialogs);
        session->OpenDataFiles("Bench");
        recalc = std::make_unique<RaceRecalculation>(*session);
        // What the main window does when the rebuild asks for the captions: the progress and
        // the record line once more. The operator waits for it too, so it is timed with it.
        QObject::connect(recalc.get(), &RaceRecalculation::CaptionCalculateRequested, [this] {
            progress.CaptionCalculate(*session, TimerLaneFacts{});
            session->RecordTime = recalc->currentRecord().RecordTime;
        });
    }
    RaceStore& store() { return session->store(); }

    static BenchRace& get()
    {
        static BenchRace race;
        return race;
    }
};

using Clock = std::chrono::steady_clock;

template <class F> double timed(F&& f)
{
    const auto start = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void floorPass(RaceStore& store)
{
    std::vector<RacerRow> racers = store.racers("RecordID");
    std::vector<HeatRow> heats;
    heats.reserve(50000);
    QSqlQuery q = store.exec("SELECT RecordID, CAR_NUM, LANE, TIME FROM Heats ORDER BY RecordID");
    while (q.next())
        heats.push_back({q.value(0).toLongLong(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toDouble()});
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

// Every derived figure out of date, so the rebuild has all of it to write.
void makeStale(RaceStore& store)
{
    store.exec("UPDATE Racers SET R_AVG = 0, HEATS_RUN = 0, PLACE = NULL");
    store.exec("UPDATE Teams SET Runs = NULL, T_Avg = NULL");
}

void report(benchmark::State& state, double opSeconds, double floorSeconds)
{
    BenchRace& race = BenchRace::get();
    const double n = double(state.iterations());
    state.counters["x_floor"] = opSeconds / floorSeconds;
    state.counters["floor_ms"] = floorSeconds / n * 1e3;
    state.counters["op_ms"] = opSeconds / n * 1e3;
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
    report(state, total, total);
}

void BM_FullRecalculation(benchmark::State& state)
{
    BenchRace& race = BenchRace::get();
    double floorTotal = 0, opTotal = 0;
    for (auto _ : state) {
        floorTotal += timed([&] { floorPass(race.store()); });
        makeStale(race.store());
        const double s = timed([&] { race.recalc->FileRepairDataClick(RaceRecalculation::Sender::Other); });
        opTotal += s;
        state.SetIterationTime(s);
    }
    report(state, opTotal, floorTotal);
}

// A rebuild that finds every figure right: it reads and checks, and writes only the team rows.
void BM_FullRecalculationNothingStale(benchmark::State& state)
{
    BenchRace& race = BenchRace::get();
    double floorTotal = 0, opTotal = 0;
    race.recalc->FileRepairDataClick(RaceRecalculation::Sender::Other);
    for (auto _ : state) {
        floorTotal += timed([&] { floorPass(race.store()); });
        const double s = timed([&] { race.recalc->FileRepairDataClick(RaceRecalculation::Sender::Other); });
        opTotal += s;
        state.SetIterationTime(s);
    }
    report(state, opTotal, floorTotal);
}

void BM_CalcPlaces(benchmark::State& state)
{
    BenchRace& race = BenchRace::get();
    double floorTotal = 0, opTotal = 0;
    for (auto _ : state) {
        floorTotal += timed([&] { floorPass(race.store()); });
        race.store().exec("UPDATE Racers SET PLACE = NULL");
        const double s = timed([&] { Standings::CalcPlaces(race.store(), race.session->settings().TieTime); });
        opTotal += s;
        state.SetIterationTime(s);
    }
    report(state, opTotal, floorTotal);
}

} // namespace

BENCHMARK(BM_Floor)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FullRecalculation)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_FullRecalculationNothingStale)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CalcPlaces)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv); // the SQL driver plugins need it
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
