/*
 * Drives one heat from its lineup, through the timer's wait for a result block, to stored results.
 * loadLineup reads the lowest scheduled heat and startTimer sends its lane mask and enters
 * Waiting. The link's resultBlockReceived runs the display pass in showResults, and resultsShown
 * then records which racers were shown. After that, accept stores the accept pass as one
 * transaction, while drop and pause return to Ready. m_results holds the display pass from
 * showResults until accept or drop, and accept throws when it is empty. Every state change goes
 * through setState, which emits stateChanged.
 */
#include "RaceHeat.h"

#include "RaceSession.h"
#include "core/HkError.h"
#include "standings/ExactAverage.h"
#include "standings/Standings.h"
#include "standings/StandingsMath.h"
#include "standings/TeamTally.h"
#include "store/RaceStore.h"
#include "store/TextLogs.h"
#include "timer/TimerProtocol.h"

#include <QHash>
#include <QLocale>

RaceHeat::RaceHeat(RaceSession& session, TimerLink& timer, QObject* parent)
    : QObject(parent), m_session(session), m_timer(timer)
{
    // The link's signals come for any wait, so blockReceived and waitLineLost act only while this
    // heat is Waiting.
    connect(&m_timer, &TimerLink::resultBlockReceived, this, &RaceHeat::blockReceived);
    connect(&m_timer, &TimerLink::lineLost, this, &RaceHeat::waitLineLost);
}

QString RaceHeat::noFinisherText(int heat)
{
    return "No car of heat " + QString::number(heat) + " has a time. Store a non-finish for every car?";
}

QString RaceHeat::textLogFailedText(int heat, const QString& error)
{
    return "Heat " + QString::number(heat) + " is stored. " + error;
}

void RaceHeat::setState(State state)
{
    // Listeners see stateChanged only on a real transition, so a repeated setState(Ready), as drop
    // may make, emits nothing.
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

RaceHeat::Lineup RaceHeat::readLineup() const
{
    Lineup l;
    const RaceStore& store = m_session.store();
    // Each row sets the same heat number, and the mask ORs one bit per lane: cars in lanes 1, 3
    // and 4 give 1 + 4 + 8 = 13. With no scheduled racer the lineup stays heat 0, mask 0.
    for (const RacerRow& r : store.lowestScheduledHeatRacers()) {
        l.heat = r.HEAT.value_or(0);
        l.laneMask |= laneBit(r.LANE.value_or(0));
        l.racers << r;
    }
    return l;
}

int RaceHeat::nextHeat() const
{
    return m_session.store().lowestScheduledHeat().value_or(0);
}

const RaceHeat::Lineup& RaceHeat::loadLineup()
{
    // The last heat's display pass is dropped first, so results() is null until a new block is
    // shown.
    m_results.reset();
    m_lineup = readLineup();
    // Shown flags are cleared only when a heat exists, so heat 0 is never touched.
    if (!m_lineup.racers.isEmpty())
        m_session.store().clearDisplayedOfHeat(m_lineup.heat);
    return m_lineup;
}

bool RaceHeat::startTimer()
{
    // When the start command is not written, no block wait begins and the state is Ready, so a
    // later block is ignored.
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
    // If the block cannot be read, the state and waitAbandoned are set before the error is
    // rethrown, so the page leaves its waiting view although the exception goes on to the caller.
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
    // The wait ends and the pause is sent in any state, but only a Waiting heat changes state, so
    // pausing with results shown keeps them.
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
    in.RecordTime = m_session.RecordTime;
    // Only heat 1 of set 1, period 1 counts as the first heat; heat 1 of period 2 gives false.
    in.firstHeatOfRace = progress.CurrentSet == 1 && progress.CurrentPeriod == 1 && m_lineup.heat == 1;
    in.AnnounceStyle = s.AnnounceStyle;
    in.pass = pass;
    // Only the first character of the system locale's decimal separator is passed in, for example
    // ',' under a German locale.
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
    // The raw reply is kept until accept or drop clears it.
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
    // all gets every lane the block named and shown only the finishers. With lane A finished and
    // lane B without a time, all={A,B} is cleared first and then shown={A} is set, so A ends true
    // and B false.
    QList<qint64> shown, all;
    for (const HeatResults::LaneResult& r : m_results->lanes()) {
        all << r.RecordID;
        if (r.finished)
            shown << r.RecordID;
    }
    // No transaction is opened when the block named no lane.
    if (!all.isEmpty()) {
        RaceStore& store = m_session.store();
        RaceStore::Transaction tx(store);
        store.markDisplayed(all, false);
        store.markDisplayed(shown, true);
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
    // Only the lanes in okLaneMask are turned into rows to store.
    const QList<HeatResults::LaneResult> lanes = m_results->toStore(okLaneMask);
    Accepted out;
    QHash<qint64, QStringList> storedGroups;
    {
        RaceStore::Transaction tx(store);
        // The racers still waiting in the heat, read once: a racer released since (by another
        // screen, or an earlier acceptance) is never counted twice.
        QHash<qint64, RacerRow> waiting;
        {
            QList<qint64> ids;
            for (const auto& r : lanes)
                ids << r.RecordID;
            for (const RacerRow& r : store.waitingRacers(ids))
                waiting.insert(r.RecordID, r);
        }
        std::vector<TeamFigures> teams = store.teamFigures();
        TeamTally tally(teams);
        QSet<int> teamsChanged;

        for (const HeatResults::LaneResult& lane : lanes) {
            auto it = waiting.find(lane.RecordID);
            if (it == waiting.end()) {
                ++out.skipped;
                continue;
            }
            RacerRow r = *it;
            // Erasing the entry means a RecordID that appears twice in lanes is stored once; its
            // second lane counts as skipped.
            waiting.erase(it);
            const double t = lane.seconds();
            // nextAverage is given the heat count from before this heat, so the increment must
            // come after it.
            r.R_AVG = StandingsMath::nextAverage(r.R_AVG, r.HEATS_RUN, t);
            r.HEATS_RUN += 1;
            r.NOT_ASSIGNED = true;
            r.Displayed = lane.finished;
            store.updateRacer(r);
            store.insertHeat(lane.CAR_NUM, lane.lane, t);
            storedGroups.insert(r.RecordID, QStringList{r.GROUP1, r.GROUP2, r.GROUP3});
            // A team row missing for a group value is not made here: the rebuild makes them.
            for (int team : tally.teamsOf(r, false)) {
                // A negative index from teamsOf has no team row and is passed over.
                if (team < 0)
                    continue;
                tally.add(team, 1, ExactAverage::toTenThousandths(t));
                teamsChanged.insert(team);
            }
            ++out.stored;
        }
        // teamsChanged is a set, so each team row is written once even when several racers of the
        // heat share it.
        for (int team : teamsChanged)
            store.updateTeamFigures(teams[size_t(team)]);
        // The places are worked out inside the same transaction, so a failure leaves places,
        // racers and teams as they were.
        Standings::CalcPlaces(store, m_session.settings().TieTime);
        tx.commit();
    }
    // The entry screen's next racer takes the groups of the last racer stored, in the order the
    // results were shown: finishers, then the cars without a time.
    const QList<HeatResults::Row>& rows = m_results->rows();
    // Walking the shown rows backwards finds the last racer actually stored; skipped racers are
    // not in storedGroups.
    for (auto row = rows.crbegin(); row != rows.crend(); ++row)
        if (auto it = storedGroups.constFind(row->RecordID); it != storedGroups.cend()) {
            m_session.LastGroups = *it;
            break;
        }
    const int heat = m_lineup.heat;
    // The scheduled counts are recounted only after the commit, from the store as it now stands.
    m_session.progress().recountScheduled(store);
    m_results.reset();
    m_savedReply.clear();
    setState(State::Ready);
    store.FlushAllTables();
    if (m_session.settings().textLogs) {
        // The heat is committed and flushed by now, so a text-log failure is only reported in
        // textLogError and accept still returns.
        try {
            TextLogs::WriteTextLogs(store, m_session.folder());
        } catch (const HkError& e) {
            out.textLogError = textLogFailedText(heat, e.message());
        }
    }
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
    // Seven slots: index 0 holds the record text and indexes 1 to 6 hold the lanes, any of them
    // possibly left empty.
    QStringList texts(7);
    texts[0] = recordText;
    bool any = false;
    for (const RacerRow& r : m_session.store().onDeck(deckHeat)) {
        const int lane = r.LANE.value_or(0);
        // A lane for which laneBit gives no bit is skipped, so only those lanes index into texts.
        if (!laneBit(lane))
            continue;
        // A racer without a car number shows an empty car field.
        const QString car = r.CAR_NUM ? QString::number(*r.CAR_NUM) : QString();
        texts[lane] =
            "On Deck - Lane " + QString::number(lane) + " - Car " + car + " - " + r.FIRST + " " + r.LAST;
        any = true;
    }
    // When the deck heat has no car, slot 1 announces the end of the period instead.
    if (!any)
        texts[1] = "Last Heat of Period " + QString::number(period);
    return texts;
}
