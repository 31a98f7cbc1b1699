#include "RaceHeat.h"

#include "RaceSession.h"
#include "core/HkError.h"
#include "standings/Standings.h"
#include "standings/StandingsMath.h"
#include "store/RaceStore.h"
#include "store/TextLogs.h"
#include "timer/TimerProtocol.h"

#include <QHash>
#include <QLocale>
#include <QSqlQuery>

namespace {

QString placeholders(qsizetype n)
{
    QStringList marks;
    for (qsizetype i = 0; i < n; ++i)
        marks << "?";
    return marks.join(", ");
}

QString teamKey(const QString& groupN, const QString& team)
{
    return groupN + QChar(0) + team;
}

} // namespace

RaceHeat::RaceHeat(RaceSession& session, TimerLink& timer, QObject* parent)
    : QObject(parent), m_session(session), m_timer(timer)
{
    connect(&m_timer, &TimerLink::resultBlockReceived, this, &RaceHeat::blockReceived);
    connect(&m_timer, &TimerLink::lineLost, this, &RaceHeat::waitLineLost);
}

QString RaceHeat::noFinisherText(int heat)
{
    return "No car of heat " + QString::number(heat) + " has a time. Store a non-finish for every car?";
}

void RaceHeat::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

RaceHeat::Lineup RaceHeat::readLineup() const
{
    Lineup l;
    const RaceStore& store = m_session.store();
    QSqlQuery q =
        store.exec(QString("SELECT %1 FROM Racers WHERE RUNNING = 1 AND NOT_ASSIGNED = 0 AND HEAT = "
                           "(SELECT min(HEAT) FROM Racers WHERE HEAT > 0 AND RUNNING = 1 AND "
                           "NOT_ASSIGNED = 0) ORDER BY LANE, RecordID")
                       .arg(RaceStore::racerColumns()));
    while (q.next()) {
        const RacerRow r = RaceStore::readRacer(q);
        l.heat = r.HEAT.value_or(0);
        if (r.LANE && *r.LANE >= 1 && *r.LANE <= 6)
            l.laneMask |= 1 << (*r.LANE - 1);
        l.racers << r;
    }
    return l;
}

int RaceHeat::nextHeat() const
{
    return m_session.store()
        .scalar("SELECT min(HEAT) FROM Racers WHERE HEAT > 0 AND RUNNING = 1 AND NOT_ASSIGNED = 0")
        .toInt();
}

const RaceHeat::Lineup& RaceHeat::loadLineup()
{
    m_results.reset();
    m_lineup = readLineup();
    if (!m_lineup.racers.isEmpty())
        m_session.store().exec(
            "UPDATE Racers SET Displayed = 0 WHERE RUNNING = 1 AND NOT_ASSIGNED = 0 AND HEAT = ?",
            {m_lineup.heat});
    return m_lineup;
}

bool RaceHeat::startTimer()
{
    if (!m_timer.sendHeatStart(m_lineup.laneMask)) {
        setState(State::Ready);
        return false;
    }
    m_timer.startResultBlockWait();
    setState(State::Waiting);
    return true;
}

void RaceHeat::blockReceived()
{
    // Only the heat that waits takes a block: once paused or left, a late block is no one's.
    if (m_state != State::Waiting)
        return;
    try {
        showResults();
    } catch (const HkError&) {
        // The heat stays scheduled to run again; the link reports the error.
        setState(State::Ready);
        emit waitAbandoned();
        throw;
    }
    emit resultsReceived();
}

void RaceHeat::waitLineLost()
{
    if (m_state != State::Waiting)
        return;
    setState(State::Ready);
    emit waitAbandoned();
}

void RaceHeat::pause()
{
    m_timer.endResultBlockWait();
    m_timer.sendPause();
    if (m_state == State::Waiting)
        setState(State::Ready);
}

HeatResults::Input RaceHeat::resultsInput(const QByteArray& block, HeatResults::Pass pass) const
{
    const RaceSettings& s = m_session.settings();
    const RaceProgress& progress = m_session.progress();
    HeatResults::Input in;
    in.racers = m_lineup.racers;
    in.block = block;
    in.TieTime = s.TieTime;
    in.EndTime = s.EndTime;
    in.RecordTime = HeatResults::recordOf(m_session.RecordTime);
    in.firstHeatOfRace = progress.CurrentSet == 1 && progress.CurrentPeriod == 1 && m_lineup.heat == 1;
    in.AnnounceStyle = s.AnnounceStyle;
    in.pass = pass;
    in.decimalPoint = QLocale::system().decimalPoint().front();
    return in;
}

HeatResults RaceHeat::readResults(const QByteArray& block, HeatResults::Pass pass) const
{
    return HeatResults(
        resultsInput(block, pass),
        HeatResults::BlockReader{TimerProtocol::NextResultLine, TimerProtocol::timeTenThousandths});
}

const HeatResults& RaceHeat::showResults()
{
    m_timer.endResultBlockWait();
    m_savedReply = m_timer.TimerReply();
    // The racers as they are now: the block belongs to the lowest scheduled heat.
    m_lineup = readLineup();
    m_results.emplace(readResults(m_savedReply, HeatResults::Pass::Display));
    setState(State::ResultsShown);
    return *m_results;
}

void RaceHeat::resultsShown()
{
    if (!m_results)
        return;
    QVariantList shown, all;
    for (const HeatResults::LaneResult& r : m_results->lanes()) {
        all << r.RecordID;
        if (r.finished)
            shown << r.RecordID;
    }
    if (!all.isEmpty()) {
        RaceStore& store = m_session.store();
        RaceStore::Transaction tx(store);
        store.exec("UPDATE Racers SET Displayed = 0 WHERE RecordID IN (" + placeholders(all.size()) + ")",
                   all);
        if (!shown.isEmpty())
            store.exec("UPDATE Racers SET Displayed = 1 WHERE RecordID IN (" + placeholders(shown.size()) +
                           ")",
                       shown);
        tx.commit();
    }
    if (m_results->sendRecordPhrase())
        m_timer.sendRecordPhrase();
}

RaceHeat::Accepted RaceHeat::accept(int okLaneMask)
{
    if (!m_results)
        throw HkError("There are no heat results to accept.");
    RaceStore& store = m_session.store();
    const QList<HeatResults::LaneResult> lanes = m_results->toStore(okLaneMask);
    Accepted out;
    {
        RaceStore::Transaction tx(store);
        // The racers still waiting in the heat, read once: a racer released since (by another
        // screen, or an earlier acceptance) is never counted twice.
        QHash<qint64, RacerRow> waiting;
        if (!lanes.isEmpty()) {
            QVariantList ids;
            for (const auto& r : lanes)
                ids << r.RecordID;
            QSqlQuery q =
                store.exec(QString("SELECT %1 FROM Racers WHERE NOT_ASSIGNED = 0 AND RecordID IN (%2)")
                               .arg(RaceStore::racerColumns(), placeholders(ids.size())),
                           ids);
            while (q.next()) {
                const RacerRow r = RaceStore::readRacer(q);
                waiting.insert(r.RecordID, r);
            }
        }
        QHash<QString, TeamRow> teams;
        for (const TeamRow& t : store.teams())
            teams.insert(teamKey(t.GroupN, t.Team), t);
        QSet<QString> teamsChanged;

        for (const HeatResults::LaneResult& lane : lanes) {
            auto it = waiting.find(lane.RecordID);
            if (it == waiting.end()) {
                ++out.skipped;
                continue;
            }
            RacerRow r = *it;
            waiting.erase(it);
            const double t = lane.seconds();
            r.R_AVG = StandingsMath::nextAverage(r.R_AVG, r.HEATS_RUN, t);
            r.HEATS_RUN += 1;
            r.NOT_ASSIGNED = true;
            r.Displayed = lane.finished;
            store.updateRacer(r);
            store.insertHeat(lane.CAR_NUM, lane.lane, t);
            if (r.isCompeting()) {
                // A team row missing for a group value is not made here: the rebuild makes them.
                for (int k = 1; k <= 3; ++k) {
                    const QString key = teamKey(QString::number(k), r.group(k));
                    auto team = teams.find(key);
                    if (r.group(k).isEmpty() || team == teams.end())
                        continue;
                    team->T_Avg = StandingsMath::nextAverage(team->T_Avg, team->Runs, t);
                    team->Runs += 1;
                    teamsChanged.insert(key);
                }
            }
            ++out.stored;
        }
        for (const QString& key : teamsChanged) {
            const TeamRow& t = teams[key];
            store.exec("UPDATE Teams SET Runs = ?, T_Avg = ? WHERE GroupN = ? AND Team = ?",
                       {t.Runs, t.T_Avg, t.GroupN, t.Team});
        }
        Standings::CalcPlaces(store, m_session.settings().TieTime);
        tx.commit();
    }
    m_session.progress().ScheduledCount -= out.stored;
    m_results.reset();
    m_savedReply.clear();
    setState(State::Ready);
    store.FlushAllTables();
    if (m_session.settings().textLogs)
        TextLogs::WriteTextLogs(store, m_session.folder());
    return out;
}

void RaceHeat::drop()
{
    m_timer.endResultBlockWait();
    m_results.reset();
    m_savedReply.clear();
    setState(State::Ready);
}

QStringList RaceHeat::onDeckTexts(int deckHeat, const QString& recordText, int period) const
{
    QStringList texts(7);
    texts[0] = recordText;
    bool any = false;
    QSqlQuery q = m_session.store().exec("SELECT LANE, CAR_NUM, FIRST, LAST FROM Racers WHERE HEAT = ? AND "
                                         "RUNNING = 1 AND NOT_ASSIGNED = 0 ORDER BY R_AVG, RecordID",
                                         {deckHeat});
    while (q.next()) {
        const int lane = q.value(0).toInt();
        if (lane < 1 || lane > 6)
            continue;
        texts[lane] = "On Deck - Lane " + QString::number(lane) + " - Car " + q.value(1).toString() + " - " +
                      q.value(2).toString() + " " + q.value(3).toString();
        any = true;
    }
    if (!any)
        texts[1] = "Last Heat of Period " + QString::number(period);
    return texts;
}
