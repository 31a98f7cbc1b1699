#include "RaceBoard.h"

#include "RaceHeat.h"
#include "RaceRecalculation.h"
#include "RaceSession.h"
#include "standings/ExactAverage.h"
#include "store/RaceStore.h"

#include <QHash>
#include <QLocale>
#include <QSet>
#include <QTimer>
#include <algorithm>
#include <limits>

namespace {

RaceBoard::Car carOf(const RacerRow& r)
{
    RaceBoard::Car c;
    c.lane = r.LANE.value_or(0);
    c.car = r.CAR_NUM.value_or(0);
    c.name = r.FIRST + " " + r.LAST;
    c.misc = r.MISC;
    c.team = r.GROUP1;
    return c;
}

QList<RaceBoard::Result> resultsOf(const HeatResults& heat)
{
    QList<RaceBoard::Result> out;
    for (const HeatResults::Row& r : heat.rows())
        out << RaceBoard::Result{r.position, r.lane.trimmed(), r.car.trimmed(),
                                 r.name,     r.time,           r.diff.trimmed()};
    return out;
}

// Stored results are handed to the heat's own rules as a block of "lane" and "time in
// ten-thousandths" lines, finishers in finishing order, ended by "!".
QString storedLine(QByteArray& block)
{
    const qsizetype cr = block.indexOf('\r');
    if (cr < 0)
        return QString();
    const QString line = QString::fromLatin1(block.left(cr));
    block.remove(0, cr + 1);
    return line;
}

std::optional<qint64> storedTime(const QString& text)
{
    bool ok = false;
    const qint64 t = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(t) : std::nullopt;
}

// An acceptance stores at most one result a lane, in rising lane order: six rows at most.
constexpr int MaxLatestResults = 6;

} // namespace

RaceBoard::RaceBoard(RaceSession& session, RaceRecalculation& recalc, RaceHeat& heat, QObject* parent)
    : QObject(parent), m_session(session), m_heat(heat), m_awards(session)
{
    connect(&m_awards, &AwardsPresentation::changed, this, &RaceBoard::schedule);
    m_recordLine = recalc.currentRecord().recordLine;
    connect(&heat, &RaceHeat::stateChanged, this, &RaceBoard::schedule);
    connect(&session, &RaceSession::raceStateChanged, this, &RaceBoard::schedule);
    connect(&session, &RaceSession::categoryNamesChanged, this, &RaceBoard::schedule);
    connect(&session, &RaceSession::raceNameChanged, this, &RaceBoard::schedule);
    connect(&recalc, &RaceRecalculation::averageRecordChanged, this, &RaceBoard::recordChanged);
}

RaceBoard::~RaceBoard() = default;

void RaceBoard::recordChanged(const AverageRecord& record)
{
    m_recordLine = record.recordLine;
    schedule();
}

void RaceBoard::schedule()
{
    m_dirty = true;
    if (m_pending)
        return;
    m_pending = true;
    QTimer::singleShot(0, this, [this] {
        m_pending = false;
        if (m_dirty)
            refresh();
    });
}

std::shared_ptr<const RaceBoard::Snapshot> RaceBoard::snapshot()
{
    if (m_dirty || !m_snapshot)
        refresh();
    return m_snapshot;
}

void RaceBoard::refresh()
{
    m_dirty = false;
    auto s = std::make_shared<Snapshot>();
    s->version = m_snapshot ? m_snapshot->version + 1 : 1;
    s->raceName = m_session.RaceName();
    s->set = m_session.progress().CurrentSet;
    s->period = m_session.progress().CurrentPeriod;
    s->recordLine = m_recordLine.trimmed();
    s->awardsShown = m_awards.isActive();
    s->awards = m_awards.revealed();
    s->awardsTotal = int(m_awards.order().size());
    s->awardsProvisional = m_awards.provisionalText();

    const RaceStore& store = m_session.store();
    if (!store.isOpen()) {
        m_snapshot = s;
        emit changed();
        return;
    }

    // Every heat still to run, read once: the track, the deck and the schedule come from it.
    QList<ScheduledHeat> waiting;
    for (const RacerRow& r : store.heatSchedule()) {
        const int heat = r.HEAT.value_or(0);
        if (heat <= 0)
            continue;
        if (waiting.isEmpty() || waiting.last().heat != heat)
            waiting << ScheduledHeat{heat, {}};
        waiting.last().cars << carOf(r);
    }

    // The heat the race page has on the track, or the one "Run Heat" takes next.
    switch (m_heat.state()) {
    case RaceHeat::State::Waiting:
    case RaceHeat::State::ResultsShown:
        s->track = m_heat.state() == RaceHeat::State::Waiting ? Track::Running : Track::ResultsShown;
        s->trackHeat = m_heat.heat();
        for (const RacerRow& r : m_heat.lineup().racers)
            s->trackCars << carOf(r);
        break;
    case RaceHeat::State::Ready:
        if (!waiting.isEmpty()) {
            s->track = Track::UpNext;
            s->trackHeat = waiting.first().heat;
            s->trackCars = waiting.first().cars;
        }
        break;
    }
    // The first heat scheduled after a heat: numbers can have gaps where heats were re-raced.
    const auto after = [&waiting](int heat) -> const ScheduledHeat* {
        for (const ScheduledHeat& h : waiting)
            if (h.heat > heat)
                return &h;
        return nullptr;
    };
    if (const ScheduledHeat* deck = s->trackHeat > 0 ? after(s->trackHeat) : nullptr) {
        s->deckHeat = deck->heat;
        s->deckCars = deck->cars;
        if (const ScheduledHeat* hole = after(deck->heat)) {
            s->holeHeat = hole->heat;
            s->holeCars = hole->cars;
        }
    }
    for (const ScheduledHeat& h : waiting)
        // The heat on the track is shown on its own.
        if (s->track == Track::UpNext || h.heat != s->trackHeat)
            s->schedule << h;

    const std::vector<RacerRow> racers = store.racers(RacerOrder::Result);
    if (m_heat.state() == RaceHeat::State::ResultsShown && m_heat.results()) {
        s->resultsHeat = m_heat.heat();
        s->results = resultsOf(*m_heat.results());
    } else {
        readStoredResults(*s, racers);
    }

    for (const RacerRow& r : racers) {
        if (!r.RUNNING || !r.isCompeting() || r.HEATS_RUN <= 0)
            continue;
        Standing st;
        st.place = r.PLACE;
        st.car = r.CAR_NUM.value_or(0);
        st.name = r.FIRST + " " + r.LAST;
        st.heatsRun = r.HEATS_RUN;
        st.average = r.R_AVG;
        for (int k = 1; k <= 3; ++k)
            st.groups[k - 1] = r.group(k);
        s->standings << st;
    }
    // By the place the race gave ("3*" is a tie for 3rd); racers the places did not reach follow.
    const auto placeOf = [](const Standing& st) {
        bool ok = false;
        const int n = QString(st.place).remove('*').trimmed().toInt(&ok);
        return ok ? n : std::numeric_limits<int>::max();
    };
    std::stable_sort(s->standings.begin(), s->standings.end(),
                     [&](const Standing& a, const Standing& b) { return placeOf(a) < placeOf(b); });

    const QStringList names = m_session.categoryNames();
    for (int k = 1; k <= 3; ++k) {
        Category c;
        c.title = names.value(k - 1).trimmed();
        if (c.title.isEmpty())
            c.title = "Group " + QString::number(k);
        s->categories << c;
    }
    for (const TeamRow& t : store.teams()) {
        const int k = t.GroupN.toInt();
        if (k < 1 || k > 3 || t.Team.isEmpty())
            continue;
        s->categories[k - 1].teams << Team{t.Team, t.Runs, t.T_Avg};
    }
    for (Category& c : s->categories)
        // Teams that have run first, fastest first; the others by name.
        std::stable_sort(c.teams.begin(), c.teams.end(), [](const Team& a, const Team& b) {
            if ((a.runs > 0) != (b.runs > 0))
                return a.runs > 0;
            if (a.runs > 0 && a.average != b.average)
                return a.average < b.average;
            return a.name < b.name;
        });

    m_snapshot = s;
    emit changed();
}

void RaceBoard::readStoredResults(Snapshot& s, const std::vector<RacerRow>& racers) const
{
    const RaceStore& store = m_session.store();
    const std::vector<RecentResult> latest = store.latestResults(MaxLatestResults);
    if (latest.empty())
        return;
    // A car number may be shared: the racer entered first holds it, as in the record.
    QHash<int, const RacerRow*> byCar;
    for (const RacerRow& r : racers)
        if (r.CAR_NUM) {
            const RacerRow*& holder = byCar[*r.CAR_NUM];
            if (!holder || r.RecordID < holder->RecordID)
                holder = &r;
        }

    // Back from the newest result while lanes fall and no car repeats: one acceptance. A
    // racer still released from the heat it ran, whose newest result is in that heat's lane,
    // names the heat; a result of another heat ends the acceptance too.
    struct Entry
    {
        RacerRow racer;
        qint64 time = 0;
        bool finished = false;
    };
    QList<Entry> heat;
    QSet<int> cars;
    int heatNumber = 0;
    int lastLane = 7;
    qint64 firstRecorded = 0;
    const int EndTime = m_session.settings().EndTime;
    for (const RecentResult& recent : latest) {
        const HeatRow& h = recent.result;
        if (h.LANE < 1 || h.LANE >= lastLane || cars.contains(h.CAR_NUM))
            break;
        const RacerRow* racer = byCar.value(h.CAR_NUM);
        const bool named = racer && recent.latestOfCar && racer->NOT_ASSIGNED.value_or(false) &&
                           racer->HEAT.value_or(0) > 0 && racer->LANE == h.LANE;
        if (named && heatNumber && *racer->HEAT != heatNumber)
            break;
        if (named)
            heatNumber = *racer->HEAT;
        Entry e;
        if (racer)
            e.racer = *racer;
        e.racer.CAR_NUM = h.CAR_NUM;
        e.racer.LANE = h.LANE;
        e.time = ExactAverage::toTenThousandths(h.TIME);
        // A car without a time is stored with the end time; the racer's shown flag tells it
        // apart while the racer is released from that heat.
        e.finished = named ? racer->Displayed : (EndTime <= 0 || e.time < qint64(EndTime) * 10000);
        heat.prepend(e);
        cars.insert(h.CAR_NUM);
        lastLane = h.LANE;
        firstRecorded = h.RecordID;
    }
    if (heat.isEmpty())
        return;

    HeatResults::Input in;
    QList<Entry> finishers;
    for (const Entry& e : heat) {
        in.racers << e.racer;
        if (e.finished)
            finishers << e;
    }
    std::stable_sort(finishers.begin(), finishers.end(),
                     [](const Entry& a, const Entry& b) { return a.time < b.time; });
    for (const Entry& e : finishers)
        in.block += QByteArray::number(e.racer.LANE.value_or(0)) + "\r" + QByteArray::number(e.time) + "\r";
    in.block += "!";

    // The record the heat's winner had to beat: the fastest time of a record holder before it.
    const std::vector<HeatRow> before = store.fastestTimesBefore(firstRecorded);
    for (const HeatRow& h : before) {
        const RacerRow* holder = byCar.value(h.CAR_NUM);
        const qint64 t = ExactAverage::toTenThousandths(h.TIME);
        if (holder && holder->RUNNING && holder->isCompeting() && (!in.RecordTime || t < *in.RecordTime))
            in.RecordTime = t;
    }
    const RaceProgress& progress = m_session.progress();
    in.firstHeatOfRace =
        before.empty() || (heatNumber == 1 && progress.CurrentSet == 1 && progress.CurrentPeriod == 1);
    in.TieTime = m_session.settings().TieTime;
    in.EndTime = EndTime;
    in.pass = HeatResults::Pass::Display;
    in.decimalPoint = QLocale::system().decimalPoint().front();

    s.resultsHeat = heatNumber;
    s.results = resultsOf(HeatResults(in, HeatResults::BlockReader{storedLine, storedTime}));
}

QString RaceBoard::trackTitle(const Snapshot& s)
{
    const QString heat = "Heat " + QString::number(s.trackHeat);
    switch (s.track) {
    case Track::Idle:
        return "No heat scheduled";
    case Track::UpNext:
        return "Up next: " + heat;
    case Track::Running:
        return heat + " on the track";
    case Track::ResultsShown:
        return heat + " has finished";
    }
    return {};
}

QString RaceBoard::averageText(double average, int count)
{
    return QLocale::system().toString(ExactAverage::shown(average, count), 'f', 4);
}
