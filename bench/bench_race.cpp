// The race loop on a 2000-racer race.
// P3: from the last byte of a six-lane result block reaching the serial line to the results grid
// filled, over 100 heats. The timer is a stand-in serial port that answers the search and makes
// each block arrive at a known moment, at any phase of the 55 ms tick.
// P4: the accept pass of a six-lane heat, as a ratio to the floor measured beside it in the same
// run: one durable commit of six heat rows plus one read of the racer table.

#include "BenchSupport.h"
#include "RaceStoreSql.h"

#include "core/BusyIndicator.h"
#include "operations/GroupTablePortMemory.h"
#include "operations/RaceHeat.h"
#include "operations/RaceRecalculation.h"
#include "screens/RaceScreen.h"
#include "screens/ScreenContext.h"
#include "screens/Shell.h"
#include "screens/widgets/HeatGrid.h"
#include "store/RaceStore.h"
#include "timer/SerialPort.h"
#include "timer/TimerLink.h"
#include "timer/TimerProtocol.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QSqlQuery>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <deque>
#include <memory>
#include <random>

namespace {

using Clock = std::chrono::steady_clock;

// A timer on a serial line that answers the search at once and sends each heat's block when
// told to, noting the moment its last byte became readable.
class BenchPort : public SerialPort
{
public:
    Clock::time_point lastByteAt;
    std::chrono::milliseconds blockDelay{100};
    std::mt19937 random{7};

    void select(int portNumber) override { m_port = portNumber; }
    int portNumber() const override { return m_port; }
    bool open() override { return m_open = m_port > 0; }
    bool isOpen() const override { return m_open; }
    bool write(const QByteArray& bytes) override
    {
        m_line += bytes;
        qsizetype cr;
        while ((cr = m_line.indexOf('\r')) >= 0) {
            handle(m_line.left(cr));
            m_line.remove(0, cr + 1);
        }
        return true;
    }
    bool charReady() override { return !m_out.empty() && Clock::now() >= m_out.front().at; }
    char readChar() override
    {
        const char c = m_out.front().byte;
        m_out.pop_front();
        return c;
    }
    bool failed() const override { return false; }
    QString errorText() const override { return {}; }

private:
    struct Byte
    {
        char byte;
        Clock::time_point at;
    };

    void send(const QByteArray& bytes, Clock::time_point at)
    {
        for (char c : bytes)
            m_out.push_back({c, at});
    }
    void handle(const QByteArray& line)
    {
        const auto now = Clock::now();
        if (line == TimerProtocol::IdentProbe) {
            send(TimerProtocol::IdentAnswer + "\n", now);
        } else if (line == "00") {
            const char reply[] = {char(64 + 10), char(64 + 28), char(64 + 63), char(64 + 2),
                                  char(64 + 2),  char(64 + 1),  char(64 + 6),  '\n'};
            send(QByteArray(reply, sizeof reply), now);
        } else if (line.startsWith('3') && line.size() > 1 && line[1] != '@') {
            std::uniform_int_distribution<int> phase(0, TimerLink::TickMs - 1);
            lastByteAt = now + blockDelay + std::chrono::milliseconds(phase(random));
            send(sixLaneBlock(), lastByteAt);
        }
    }

    int m_port = 0;
    bool m_open = false;
    QByteArray m_line;
    std::deque<Byte> m_out;
};

// Notes when a widget was last painted.
class PaintClock : public QObject
{
public:
    Clock::time_point paintedAt;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            paintedAt = Clock::now();
        return QObject::eventFilter(watched, event);
    }
};

// The main window as far as the race page needs one.
class BenchShell : public Shell
{
public:
    explicit BenchShell(RaceSession& session) : m_session(session) {}
    void showPage(Page, const QString&) override {}
    Page currentPage() const override { return Page::Race; }
    bool isPageShown(Page) const override { return true; }
    void setPageShown(Page, bool) override {}
    QWidget* window() override { return &m_window; }
    void CaptionCalculate() override { m_session.CaptionCalculate({}); }
    void applyHints() override {}
    void beginBusy(bool, bool) override {}
    void endBusy(bool, bool) override {}
    void progressStart(int) override {}
    void progressAdvance(int) override {}
    void progressHide() override {}

private:
    RaceSession& m_session;
    QWidget m_window;
};

struct BenchRace : HeatRace
{
    BenchRace() : HeatRace([] { return std::make_unique<BenchPort>(); }) {}
    // The port the link talks through now: the search hands it the one that answered.
    BenchPort& port() { return static_cast<BenchPort&>(timer->port()); }
};

std::unique_ptr<BenchRace>& raceHolder()
{
    static std::unique_ptr<BenchRace> race;
    return race;
}

BenchRace& race()
{
    auto& r = raceHolder();
    if (!r)
        r = std::make_unique<BenchRace>();
    return *r;
}

void BM_ResultsShown(benchmark::State& state)
{
    BenchRace& r = race();
    r.timer->CheckForSerial();
    if (!r.timer->TimerConnected()) {
        state.SkipWithError("the stand-in timer was not found");
        return;
    }
    BenchShell shell(*r.session);
    ScreenContext context{*r.session, *r.recalc, *r.timer, r.dialogs, shell};
    RaceScreen screen(context);
    screen.resize(1024, 700);
    screen.show();
    // The grid's viewport paints the cells: the moment the results are on screen.
    PaintClock clock;
    screen.HGResults->viewport()->installEventFilter(&clock);
    std::vector<double> ms;
    for (auto _ : state) {
        r.scheduleSix();
        screen.btRunHeatClick();
        while (screen.heat().state() == RaceHeat::State::Waiting)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const auto shown = clock.paintedAt;
        if (screen.heat().state() != RaceHeat::State::ResultsShown) {
            state.SkipWithError("no results were shown");
            return;
        }
        const double s = std::chrono::duration<double>(shown - r.port().lastByteAt).count();
        ms.push_back(s * 1e3);
        state.SetIterationTime(s);
        screen.heat().drop();
    }
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) { return ms[std::min(ms.size() - 1, size_t(q * double(ms.size())))]; };
    state.counters["p50_ms"] = at(0.50);
    state.counters["p90_ms"] = at(0.90);
    state.counters["p99_ms"] = at(0.99);
    state.counters["max_ms"] = ms.back();
    state.counters["target_ms"] = TimerLink::TickMs + 5;
}

void BM_AcceptPass(benchmark::State& state)
{
    BenchRace& r = race();
    RaceHeat heat(*r.session, *r.timer);
    RaceStore& store = r.store();
    double floorTotal = 0, opTotal = 0;
    for (auto _ : state) {
        const qint64 before = RaceStoreSql::scalar(store, "SELECT max(RecordID) FROM Heats").toLongLong();
        floorTotal += timed([&] { acceptFloor(store); });
        RaceStoreSql::exec(store, "DELETE FROM Heats WHERE RecordID > ?", {before});
        r.scheduleSix();
        heat.loadLineup();
        r.timer->TimerReply() = sixLaneBlock();
        heat.showResults();
        heat.resultsShown();
        const double s = timed([&] {
            if (heat.accept(63).stored != 6)
                state.SkipWithError("the heat was not stored whole");
        });
        opTotal += s;
        state.SetIterationTime(s);
    }
    reportAgainstFloor(state, opTotal, floorTotal);
    state.counters["racers"] = store.racerCount();
}

} // namespace

BENCHMARK(BM_ResultsShown)->Iterations(100)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AcceptPass)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return runBenchmarks(argc, argv, [] { raceHolder().reset(); });
}
