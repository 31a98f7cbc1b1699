#include "RaceBoard.h"

#include "RaceHeat.h"
#include "RaceRecalculation.h"
#include "RaceSession.h"
#include "standings/ExactAverage.h"
#include "store/RaceStore.h"

#include <QLocale>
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

} // namespace

RaceBoard::RaceBoard(RaceSession& session, RaceRecalculation& recalc, RaceHeat& heat, QObject* parent)
    : QObject(parent), m_session(session), m_heat(heat), m_awards(session)
{
    connect(&m_awards, &AwardsPresentation::changed, this, &RaceBoard::schedule);
    m_recordLine = recalc.currentRecord().recordLine;
    connect(&heat, &RaceHeat::stateChanged, this, &RaceBoard::heatStateChanged);
    connect(&session, &RaceSession::raceStateChanged, this, &RaceBoard::schedule);
    connect(&session, &RaceSession::categoryNamesChanged, this, &RaceBoard::schedule);
    connect(&session, &RaceSession::raceNameChanged, this, [this] {
        // Another race: the last results belong to the one closed.
        m_resultsHeat = 0;
        m_results.clear();
        schedule();
    });
    connect(&recalc, &RaceRecalculation::averageRecordChanged, this, &RaceBoard::recordChanged);
    if (heat.state() == RaceHeat::State::ResultsShown)
        heatStateChanged();
}

RaceBoard::~RaceBoard() = default;

void RaceBoard::heatStateChanged()
{
    if (m_heat.state() == RaceHeat::State::ResultsShown && m_heat.results()) {
        m_resultsHeat = m_heat.heat();
        m_results.clear();
        for (const HeatResults::Row& r : m_heat.results()->rows())
            m_results << Result{r.position, r.lane.trimmed(), r.car.trimmed(),
                                r.name,     r.time,           r.diff.trimmed()};
    }
    schedule();
}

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

QList<RaceBoard::Car> RaceBoard::carsOfHeat(int heat) const
{
    QList<Car> cars;
    if (heat <= 0)
        return cars;
    for (const RacerRow& r : m_session.store().scheduledInHeat(heat))
        cars << carOf(r);
    return cars;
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
    s->resultsHeat = m_resultsHeat;
    s->results = m_results;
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
        s->trackHeat = m_heat.nextHeat();
        s->track = s->trackHeat > 0 ? Track::UpNext : Track::Idle;
        s->trackCars = carsOfHeat(s->trackHeat);
        break;
    }
    if (s->trackHeat > 0) {
        s->deckHeat = s->trackHeat + 1;
        s->deckCars = carsOfHeat(s->deckHeat);
    }

    for (const RacerRow& r : store.racers(RacerOrder::Result)) {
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

    for (const RacerRow& r : store.heatSchedule()) {
        const int heat = r.HEAT.value_or(0);
        // The heat on the track is shown on its own.
        if (heat <= 0 || (s->track != Track::UpNext && heat == s->trackHeat))
            continue;
        if (s->schedule.isEmpty() || s->schedule.last().heat != heat)
            s->schedule << ScheduledHeat{heat, {}};
        s->schedule.last().cars << carOf(r);
    }
    if (!s->deckCars.isEmpty())
        for (const ScheduledHeat& h : s->schedule)
            if (h.heat > s->deckHeat) {
                s->holeHeat = h.heat;
                s->holeCars = h.cars;
                break;
            }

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
