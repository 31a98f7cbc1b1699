// A result block as the timer may send it after a heat start, through the race loop: the display
// pass puts it on the grid, the accept pass stores what the OK choices keep. The race is made
// once; every input runs inside a transaction that is rolled back, so each starts from the
// same race.
#include "FuzzApplication.h"
#include "FuzzCheck.h"
#include "operations/GroupTablePortMemory.h"
#include "operations/RaceHeat.h"
#include "standings/Standings.h"
#include "support/RaceStoreSql.h"
#include "support/StandingsFixture.h"
#include "timer/TimerLink.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <cstdint>
#include <memory>

namespace {

// Car in each lane 1..6 (0: no car) for the layouts an input can pick.
constexpr int kLayouts[4][6] = {
    {1, 2, 3, 4, 0, 0}, // four lanes, all used
    {5, 0, 2, 0, 6, 1}, // gaps, and the racer who takes no place in lane 5
    {3, 0, 0, 0, 0, 0}, // one car alone
    {4, 6, 1, 5, 2, 3}, // six lanes
};

struct Race
{
    FuzzApplication application;
    StandingsFixture fx;
    GroupTablePortMemory memory{fx.dir.path()};
    TimerLink timer{fx.dialogs, memory};
    RaceHeat heat{*fx.session, timer};

    Race()
    {
        fx.addRacer("1|Ann|Lee|1|RED|X");
        fx.addRacer("2|Bob|Kay|1|RED");
        fx.addRacer("3|Cy|May|1|BLUE|X");
        fx.addRacer("4|Di|Ray|1|BLUE");
        fx.addRacer("5|.Pace|Car|1|RED");
        fx.addRacer("6|Eve|Fox|1||Y");
        Standings::FixTeamNames(fx.store());
        fx.session->settings().textLogs = false;
        fx.session->progress().CurrentSet = 1;
        fx.session->progress().CurrentPeriod = 1;
    }
};

Race& race()
{
    static Race r;
    return r;
}

struct Stored
{
    int car;
    int lane;
    QString time;
    bool operator==(const Stored& o) const { return car == o.car && lane == o.lane && time == o.time; }
};
size_t qHash(const Stored& s, size_t seed = 0)
{
    return ::qHash(s.time, seed) ^ (s.car * 8 + s.lane);
}

QString fourDecimals(double seconds)
{
    return QString::number(seconds, 'f', 4);
}

int laneBit(int lane)
{
    return lane >= 1 && lane <= 6 ? 1 << (lane - 1) : 0;
}

void runHeat(Race& r, const uint8_t* data, size_t size)
{
    if (size < 2)
        return;
    const uint8_t how = data[0];
    const uint8_t ok = data[1];
    // What the timer collects: everything up to and including the first "!".
    QByteArray block(reinterpret_cast<const char*>(data + 2), static_cast<qsizetype>(size - 2));
    const qsizetype end = block.indexOf('!');
    block = end < 0 ? block + "!" : block.left(end + 1);

    RaceStore& store = r.fx.store();
    RaceSettings& settings = r.fx.session->settings();
    const int(&layout)[6] = kLayouts[how & 3];
    const int heatNumber = how & 4 ? 1 : 2;
    settings.EndTime = how & 8 ? 0 : 7;
    settings.TieTime = (how >> 4 & 3) * 0.7;
    settings.AnnounceStyle = 1;
    r.fx.session->RecordTime = how & 64 ? std::optional<qint64>(30000) : std::nullopt;

    RaceStore::Transaction rollback(store);
    RaceStoreSql::exec(store, "UPDATE Racers SET HEAT = 0, LANE = 0, NOT_ASSIGNED = 1, Displayed = 0");
    int cars = 0;
    for (int lane = 1; lane <= 6; ++lane)
        if (layout[lane - 1]) {
            RaceStoreSql::exec(store,
                               "UPDATE Racers SET HEAT = ?, LANE = ?, NOT_ASSIGNED = 0 WHERE CAR_NUM = ?",
                               {heatNumber, lane, layout[lane - 1]});
            ++cars;
        }
    r.fx.session->progress().recountScheduled(store);
    const auto heatsBefore = store.heats().size();
    QHash<int, int> runsBefore;
    for (const RacerRow& racer : store.racers())
        runsBefore[*racer.CAR_NUM] = racer.HEATS_RUN;

    const RaceHeat::Lineup lineup = r.heat.loadLineup();
    FUZZ_CHECK(lineup.heat == heatNumber && lineup.racers.size() == cars);
    r.timer.TimerReply() = block;
    const HeatResults& shown = r.heat.showResults();
    r.heat.resultsShown();
    const QList<HeatResults::Row> rows = shown.rows();
    const int okMask = shown.okLaneMask();

    // The grid: every racer of the heat once, as a finisher or a dnf; unreadable rows name none.
    static const QRegularExpression timeShown("^[0-9]{1,3}\\.[0-9]{4}\\z");
    QSet<qint64> racersShown;
    int unreadableLanes = 0;
    for (const HeatResults::Row& row : rows) {
        if (row.kind == HeatResults::RowKind::Unreadable) {
            FUZZ_CHECK(row.RecordID == 0 && row.car.isEmpty() && row.position == "?");
            unreadableLanes |= laneBit(row.laneNumber);
            continue;
        }
        FUZZ_CHECK(row.RecordID != 0);
        FUZZ_CHECK(!racersShown.contains(row.RecordID));
        racersShown.insert(row.RecordID);
        FUZZ_CHECK(row.laneNumber >= 1 && row.laneNumber <= 6 && layout[row.laneNumber - 1] != 0);
        FUZZ_CHECK(row.car.trimmed().toInt() == layout[row.laneNumber - 1]);
        if (row.kind == HeatResults::RowKind::Finisher)
            FUZZ_CHECK(timeShown.match(row.time).hasMatch() && row.time.toDouble() > 0);
    }
    FUZZ_CHECK(racersShown.size() == cars);
    // A lane with a malformed or repeated line is never offered as OK.
    FUZZ_CHECK((okMask & unreadableLanes) == 0);

    // The accept pass reads the same block to the same rows, marked as accepted.
    const HeatResults accepting = r.heat.readResults(block, HeatResults::Pass::Accept);
    FUZZ_CHECK(accepting.rows().size() == rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const HeatResults::Row& a = accepting.rows()[i];
        const HeatResults::Row& d = rows[i];
        const QString marked =
            d.kind == HeatResults::RowKind::Unreadable || d.position == "Tie" ? d.position : d.position + "-";
        FUZZ_CHECK(a.kind == d.kind && a.position == marked && a.lane == d.lane && a.car == d.car &&
                   a.time == d.time && a.diff == d.diff && a.RecordID == d.RecordID);
    }

    // "Accept All" takes the OK choices as shown; "Re-Race Some" lets the operator take lanes
    // off OK or, knowingly, put any lane with a car on it.
    const int mask = ok & 0x80 ? okMask : ok & 0x40 ? ok & 63 : okMask & ok;
    QSet<Stored> expected;
    for (const HeatResults::Row& row : rows) {
        if (!(mask & laneBit(row.laneNumber)))
            continue;
        if (row.kind == HeatResults::RowKind::Finisher)
            expected.insert({row.car.trimmed().toInt(), row.laneNumber, row.time});
        else if (row.kind == HeatResults::RowKind::Dnf && settings.EndTime > 0)
            expected.insert({row.car.trimmed().toInt(), row.laneNumber, fourDecimals(settings.EndTime)});
    }
    const RaceHeat::Accepted accepted = r.heat.accept(mask);

    // What is stored is exactly what the grid showed for the lanes accepted, each car once.
    const std::vector<HeatRow> heats = store.heats();
    QSet<Stored> stored;
    QSet<int> carsStored;
    for (size_t i = heatsBefore; i < heats.size(); ++i) {
        const HeatRow& h = heats[i];
        FUZZ_CHECK(!carsStored.contains(h.CAR_NUM));
        carsStored.insert(h.CAR_NUM);
        // A lane with a garbled or repeated line is stored only when put on OK by hand.
        FUZZ_CHECK(!(unreadableLanes & laneBit(h.LANE)) || (mask & ~okMask & laneBit(h.LANE)));
        stored.insert({h.CAR_NUM, h.LANE, fourDecimals(h.TIME)});
    }
    FUZZ_CHECK(stored == expected);
    FUZZ_CHECK(accepted.stored == stored.size() && accepted.skipped == 0);
    FUZZ_CHECK(r.fx.session->progress().ScheduledCount == cars - accepted.stored);
    for (const RacerRow& racer : store.racers()) {
        const bool ran = carsStored.contains(*racer.CAR_NUM);
        FUZZ_CHECK(racer.HEATS_RUN == runsBefore[*racer.CAR_NUM] + (ran ? 1 : 0));
        // A car not stored stays scheduled for the heat to run again.
        if (racer.HEAT.value_or(0) == heatNumber && !ran)
            FUZZ_CHECK(racer.NOT_ASSIGNED == std::optional<bool>(false));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Race& r = race();
    runHeat(r, data, size);
    r.heat.drop();
    return 0;
}
