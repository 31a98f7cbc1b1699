// The timer search with no timer on the line: twenty serial ports that open but never answer.
// Reports the whole search (the remembered port confirmed, then every port tried) and the full
// search alone, from its first caption to the no-timer question, in seconds.

#include "BenchSupport.h"

#include "operations/GroupTablePortMemory.h"
#include "store/DataFolder.h"
#include "store/GroupTable.h"
#include "timer/PortMap.h"
#include "timer/TimerLink.h"

#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <pty.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Pseudo-terminals whose far ends stay open and silent for as long as this lives.
class SilentPorts
{
public:
    explicit SilentPorts(int count)
    {
        for (int i = 0; i < count; ++i) {
            int master = -1, slave = -1;
            char name[256] = {};
            if (openpty(&master, &slave, name, nullptr, nullptr) != 0)
                break;
            termios raw{};
            tcgetattr(slave, &raw);
            cfmakeraw(&raw);
            tcsetattr(slave, TCSANOW, &raw);
            close(slave);
            m_masters.push_back(master);
            m_names << QString::fromLocal8Bit(name);
        }
    }
    ~SilentPorts()
    {
        for (int fd : m_masters)
            close(fd);
    }
    QString list() const { return m_names.join(';'); }
    int size() const { return int(m_masters.size()); }

private:
    std::vector<int> m_masters;
    QStringList m_names;
};

// Asks nothing and notes when the no-timer question came up.
class TimedDialogs : public SilentDialogs
{
public:
    Clock::time_point asked;
    Button confirm(const QString& text, const QList<Button>& buttons) override
    {
        asked = Clock::now();
        return SilentDialogs::confirm(text, buttons);
    }
};

void BM_SearchTwentySilentPorts(benchmark::State& state)
{
    SilentPorts ports(PortMap::MaxPort);
    if (ports.size() != PortMap::MaxPort) {
        state.SkipWithError("no pseudo-terminals");
        return;
    }
    QTemporaryDir dir;
    qputenv("HEATKEEPER_DATA_DIR", dir.path().toLocal8Bit());
    qputenv("HEATKEEPER_PORTS", ports.list().toLocal8Bit());
    DataFolder folder(dir.path());
    folder.ensureInstalled();
    GroupTablePortMemory memory(dir.path());
    TimedDialogs dialogs;
    TimerLink link(dialogs, memory);

    Clock::time_point fullStart;
    QObject::connect(&link, &TimerLink::searchCaptionChanged, &link, [&](const QString& caption) {
        if (caption == "Trying Com 1.")
            fullStart = Clock::now();
    });
    double whole = 0, full = 0;
    for (auto _ : state) {
        GroupTable(folder.resolve("Group.dat")).setName(5, "1JGoFYNA"); // remembered: port 1
        const auto start = Clock::now();
        link.CheckForSerial();
        const auto end = Clock::now();
        if (link.TimerConnected()) {
            state.SkipWithError("a silent port answered");
            return;
        }
        const double s = std::chrono::duration<double>(end - start).count();
        whole += s;
        full += std::chrono::duration<double>(dialogs.asked - fullStart).count();
        state.SetIterationTime(s);
    }
    state.counters["whole_s"] = whole / double(state.iterations());
    state.counters["full_search_s"] = full / double(state.iterations());
    qunsetenv("HEATKEEPER_PORTS");
}

} // namespace

BENCHMARK(BM_SearchTwentySilentPorts)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv);
}
