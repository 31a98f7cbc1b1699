// Start-up to a usable main window: the program's own start (windows made, the last race opened
// and recalculated, the Setup tab shown and the timer looked for) until its event loop first runs
// idle, with a 2000-racer race four periods into its day, as a ratio to the same start with the
// empty race, measured in the same run. Each start is a fresh process, so its peak resident memory
// is its own. The timer's only port has no device: the search costs both starts the same, and is
// also given apart.

#include "BenchSupport.h"

#include "app/Heatkeeper.h"
#include "store/DataFolder.h"
#include "store/GroupTable.h"

#include <QApplication>
#include <QEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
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
    double searchMs = 0; // the part of ms the timer search took
};

// Notes how long the timer search took: from its first caption on the splash window to the
// splash window going away.
class SearchClock : public QObject
{
public:
    double ms = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || w->objectName() != "SplashScreen")
            return false;
        if (event->type() == QEvent::WindowTitleChange && w->windowTitle().startsWith("Confirming Com") &&
            !m_searching) {
            m_searching = true;
            m_from = Clock::now();
        } else if (event->type() == QEvent::Hide && m_searching) {
            m_searching = false;
            ms += std::chrono::duration<double, std::milli>(Clock::now() - m_from).count();
        }
        return false;
    }

private:
    bool m_searching = false;
    Clock::time_point m_from;
};

// In the started process: the program's start, then the first idle turn of its event loop.
int startChild(int argc, char** argv)
{
    const auto begin = Clock::now();
    QApplication app(argc, argv);
    SearchClock search;
    app.installEventFilter(&search);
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
    std::printf("%.3f %ld %.3f\n", ms, usage.ru_maxrss, search.ms);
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
    if (parts.size() != 3)
        return {};
    return {parts[0].toDouble(), parts[1].toDouble() / 1024.0, parts[2].toDouble()};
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

    std::vector<double> emptyMs, largeMs, emptyRss, largeRss, emptyBare, largeBare;
    for (auto _ : state) {
        const Start e = startIn(emptyDir.path());
        const Start l = startIn(largeDir.path());
        if (e.ms <= 0 || l.ms <= 0) {
            state.SkipWithError("a start failed");
            return;
        }
        emptyMs.push_back(e.ms);
        largeMs.push_back(l.ms);
        emptyBare.push_back(e.ms - e.searchMs);
        largeBare.push_back(l.ms - l.searchMs);
        emptyRss.push_back(e.rssMb);
        largeRss.push_back(l.rssMb);
        state.SetIterationTime(l.ms / 1000.0);
    }
    state.counters["empty_ms"] = median(emptyMs);
    state.counters["large_ms"] = median(largeMs);
    state.counters["x_empty"] = median(largeMs) / median(emptyMs);
    state.counters["extra_ms"] = median(largeMs) - median(emptyMs); // what the race itself costs
    // The same without the timer search, whose pauses are the same for both and hide the rest.
    state.counters["empty_bare_ms"] = median(emptyBare);
    state.counters["large_bare_ms"] = median(largeBare);
    state.counters["x_empty_bare"] = median(largeBare) / median(emptyBare);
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
