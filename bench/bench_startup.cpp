// Start-up to a usable main window: the program's own start (windows made, the last race opened
// and recalculated, the Setup tab shown and the timer looked for) until its event loop first runs
// idle, with a 2000-racer race four periods into its day, as a ratio to the same start with the
// empty race, measured in the same run. Each start is a fresh process, so its peak resident memory
// is its own. The timer's only port has no device: the search costs both starts the same.

#include "BenchSupport.h"

#include "app/Heatkeeper.h"
#include "store/DataFolder.h"
#include "store/GroupTable.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <sys/resource.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* ChildFlag = "--start-child";

struct Start
{
    double ms = 0;
    double rssMb = 0;
};

// In the started process: the program's start, then the first idle turn of its event loop.
int startChild(int argc, char** argv)
{
    const auto begin = Clock::now();
    QApplication app(argc, argv);
    SilentDialogs dialogs;
    Heatkeeper heatkeeper(dialogs, QString::fromLocal8Bit(argv[2]));
    if (!heatkeeper.start())
        return 2;
    double ms = 0;
    QTimer::singleShot(0, &app, [&] {
        ms = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
        app.quit();
    });
    app.exec();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%.3f %ld\n", ms, usage.ru_maxrss);
    return 0;
}

Start startIn(const QString& folder)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HEATKEEPER_DATA_DIR", folder);
    env.insert("HEATKEEPER_PORTS", folder + "/no-timer-here");
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {ChildFlag, folder});
    if (!child.waitForFinished(120000) || child.exitCode() != 0)
        return {};
    const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split(' ');
    if (parts.size() != 2)
        return {};
    return {parts[0].toDouble(), parts[1].toDouble() / 1024.0};
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_StartUp(benchmark::State& state)
{
    QTemporaryDir emptyDir, largeDir;
    const DataFolder empty(emptyDir.path());
    empty.ensureInstalled();
    const DataFolder large(largeDir.path());
    large.ensureInstalled();
    RaceShape shape;
    shape.periods = 4;
    RaceGenerator::createRace(large, "Bench", shape);
    GroupTable(large.resolve("Group.dat")).setName(4, "Bench"); // the race the next start opens

    std::vector<double> emptyMs, largeMs, emptyRss, largeRss;
    for (auto _ : state) {
        const Start e = startIn(emptyDir.path());
        const Start l = startIn(largeDir.path());
        if (e.ms <= 0 || l.ms <= 0) {
            state.SkipWithError("a start failed");
            return;
        }
        emptyMs.push_back(e.ms);
        largeMs.push_back(l.ms);
        emptyRss.push_back(e.rssMb);
        largeRss.push_back(l.rssMb);
        state.SetIterationTime(l.ms / 1000.0);
    }
    state.counters["empty_ms"] = median(emptyMs);
    state.counters["large_ms"] = median(largeMs);
    state.counters["x_empty"] = median(largeMs) / median(emptyMs);
    state.counters["extra_ms"] = median(largeMs) - median(emptyMs); // what the race itself costs
    state.counters["empty_peak_MB"] = *std::max_element(emptyRss.begin(), emptyRss.end());
    state.counters["large_peak_MB"] = *std::max_element(largeRss.begin(), largeRss.end());
}

} // namespace

BENCHMARK(BM_StartUp)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], ChildFlag) == 0)
        return startChild(argc, argv);
    return runBenchmarks(argc, argv);
}
