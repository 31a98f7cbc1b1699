// The live results page on a 2000-racer race.
// Standings page: requests per second over loopback, 8 clients each asking again as soon as
// answered, on connections kept open.
// Board: one read of everything the pages show (the last heat's results from the store, the
// standings, the schedule, the teams), as a ratio to the floor.
// Accept pass: a six-lane heat's accept pass, as a ratio to the floor measured beside it, without
// and with the 8 clients asking meanwhile. The server runs on the race's thread, between the
// race's own steps, so the figure under load shows what the clients cost the race.

#include "BenchSupport.h"
#include "RaceStoreSql.h"

#include "operations/GroupTablePortMemory.h"
#include "operations/RaceBoard.h"
#include "operations/RaceHeat.h"
#include "store/RaceStore.h"
#include "timer/TimerLink.h"
#include "web/LiveResultsServer.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTcpSocket>
#include <atomic>
#include <benchmark/benchmark.h>
#include <memory>
#include <thread>
#include <vector>

namespace {

struct WebRace : HeatRace
{
    std::unique_ptr<RaceHeat> heat;
    std::unique_ptr<RaceBoard> board;
    std::unique_ptr<LiveResultsServer> server;

    WebRace()
    {
        heat = std::make_unique<RaceHeat>(*session, *timer);
        board = std::make_unique<RaceBoard>(*session, *recalc, *heat);
        server = std::make_unique<LiveResultsServer>(*board);
        BoundedTcpServer::Limits limits;
        limits.connections = 32;
        server->start(0, limits);
    }
};

std::unique_ptr<WebRace>& raceHolder()
{
    static std::unique_ptr<WebRace> race;
    return race;
}

WebRace& race()
{
    auto& r = raceHolder();
    if (!r)
        r = std::make_unique<WebRace>();
    return *r;
}

// Clients on threads of their own, each with one kept-open connection, asking for the standings
// page again as soon as the last answer is whole.
class Load
{
public:
    Load(quint16 port, int clients)
    {
        for (int i = 0; i < clients; ++i)
            m_threads.emplace_back([this, port] { run(port); });
    }
    ~Load()
    {
        m_stop = true;
        for (std::thread& t : m_threads)
            t.join();
    }
    long answered() const { return m_answered; }
    long bytes() const { return m_bytes; }
    bool failed() const { return m_failed; }

private:
    void run(quint16 port)
    {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, port);
        if (!s.waitForConnected(5000)) {
            m_failed = true;
            return;
        }
        while (!m_stop) {
            s.write("GET /standings HTTP/1.1\r\nHost: bench\r\n\r\n");
            QByteArray in;
            qsizetype want = -1;
            while (!m_stop && (want < 0 || in.size() < want)) {
                if (!s.waitForReadyRead(200)) {
                    if (s.state() != QAbstractSocket::ConnectedState) {
                        m_failed = true;
                        return;
                    }
                    continue;
                }
                in += s.readAll();
                const qsizetype end = in.indexOf("\r\n\r\n");
                if (want < 0 && end >= 0) {
                    const QByteArray head = in.left(end).toLower();
                    const qsizetype at = head.indexOf("content-length:");
                    const qsizetype eol = head.indexOf('\r', at);
                    want = end + 4 +
                           head.mid(at + 15, (eol < 0 ? head.size() : eol) - at - 15).trimmed().toLongLong();
                }
            }
            if (want >= 0 && in.size() >= want) {
                ++m_answered;
                m_bytes += want;
            }
        }
    }

    std::vector<std::thread> m_threads;
    std::atomic<bool> m_stop{false};
    std::atomic<long> m_answered{0};
    std::atomic<long> m_bytes{0};
    std::atomic<bool> m_failed{false};
};

void BM_StandingsPage(benchmark::State& state)
{
    WebRace& r = race();
    if (!r.server->isRunning()) {
        state.SkipWithError("the server did not start");
        return;
    }
    r.board->snapshot();
    double seconds = 0;
    long requests = 0;
    for (auto _ : state) {
        Load load(r.server->port(), 8);
        const long before = load.answered();
        seconds += timed([&] {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            while (std::chrono::steady_clock::now() < until)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        });
        requests += load.answered() - before;
        if (load.failed())
            state.SkipWithError("a client lost its connection");
        state.counters["page_kB"] = load.answered() ? double(load.bytes()) / load.answered() / 1024 : 0;
    }
    state.counters["requests_per_s"] = seconds > 0 ? requests / seconds : 0;
    state.counters["racers"] = r.store().racerCount();
}

void BM_BoardRefresh(benchmark::State& state)
{
    WebRace& r = race();
    measureAgainstFloor(
        state, r.store(), [] {}, [&] { r.board->refresh(); });
    const auto s = r.board->snapshot();
    if (s->results.isEmpty())
        state.SkipWithError("no last heat was read");
    state.counters["results"] = s->results.size();
    state.counters["standings"] = s->standings.size();
}

void BM_AcceptPass(benchmark::State& state)
{
    const bool loaded = state.range(0) != 0;
    WebRace& r = race();
    RaceStore& store = r.store();
    std::unique_ptr<Load> load;
    if (loaded)
        load = std::make_unique<Load>(r.server->port(), 8);
    const int servedBefore = r.server->pagesServed();
    double floorTotal = 0, opTotal = 0;
    for (auto _ : state) {
        // The race's thread serves whatever the clients asked meanwhile, as the event loop does
        // between the operator's clicks.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const qint64 before = RaceStoreSql::scalar(store, "SELECT max(RecordID) FROM Heats").toLongLong();
        floorTotal += timed([&] { acceptFloor(store); });
        RaceStoreSql::exec(store, "DELETE FROM Heats WHERE RecordID > ?", {before});
        r.scheduleSix();
        r.heat->loadLineup();
        r.timer->TimerReply() = sixLaneBlock();
        r.heat->showResults();
        r.heat->resultsShown();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const double s = timed([&] {
            if (r.heat->accept(63).stored != 6)
                state.SkipWithError("the heat was not stored whole");
        });
        opTotal += s;
        state.SetIterationTime(s);
    }
    reportAgainstFloor(state, opTotal, floorTotal);
    state.counters["pages_served"] = r.server->pagesServed() - servedBefore;
    if (load && load->failed())
        state.SkipWithError("a client lost its connection");
}

} // namespace

BENCHMARK(BM_StandingsPage)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoardRefresh)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_AcceptPass)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("load")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return runBenchmarks(argc, argv, [] { raceHolder().reset(); });
}
