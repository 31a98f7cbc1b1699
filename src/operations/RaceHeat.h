#pragma once

#include "racing/HeatResults.h"
#include "store/RaceRows.h"
#include "timer/TimerLink.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <optional>

class RaceSession;

// The heat on the track, from "Run Heat" to its stored results: its cars, the timer's heat
// start and the wait for the result block, the results as shown, and what accepting stores.
// Until an accept pass nothing of the heat is stored but the racers' shown flags, so a paused
// or dropped heat simply runs again.
class RaceHeat : public QObject
{
    Q_OBJECT
public:
    enum class State { Ready, Waiting, ResultsShown };

    // The lowest scheduled heat and its cars in lane order; heat 0 and no cars when nothing is
    // scheduled.
    struct Lineup
    {
        int heat = 0;
        QList<RacerRow> racers;
        int laneMask = 0; // bit k-1 for a car in lane k
    };

    struct Accepted
    {
        int stored = 0;  // lane results stored
        int skipped = 0; // accepted lanes whose racer was no longer waiting in the heat
        // Set when the heat was stored but its text logs could not be written: what to tell.
        QString textLogError;
    };

    RaceHeat(RaceSession& session, TimerLink& timer, QObject* parent = nullptr);

    State state() const { return m_state; }
    const Lineup& lineup() const { return m_lineup; }
    int heat() const { return m_lineup.heat; }
    // The results of the last display pass while they are shown.
    const HeatResults* results() const { return m_results ? &*m_results : nullptr; }

    // The lowest scheduled heat number; 0 when nothing is scheduled.
    int nextHeat() const;
    // Reads the lowest scheduled heat and clears its racers' shown flags.
    const Lineup& loadLineup();
    // The lowest scheduled heat as it stands, read only: what the page shows between heats.
    Lineup nextLineup() const { return readLineup(); }
    // Tells the timer which lanes carry cars and waits for the heat's result block: the heat is
    // Waiting until the block arrives (resultsReceived), the line is lost (waitAbandoned) or it is
    // paused. False when the command could not be written: the heat stays scheduled and nothing
    // waits.
    bool startTimer();
    // "Click to Pause Heat": the wait ends for good, the timer stands down, the heat stays
    // scheduled. A block arriving from now on is never shown.
    void pause();

    // The display pass over the block in the timer link's reply: the rows to show. Nothing is
    // stored. Called on its own when the awaited block arrives.
    const HeatResults& showResults();
    // A heat's results as `block` gives them for the lineup as it stands, under the race's
    // tie time, end time, record and announcement style.
    HeatResults::Input resultsInput(const QByteArray& block, HeatResults::Pass pass) const;
    HeatResults readResults(const QByteArray& block, HeatResults::Pass pass) const;
    // Once the rows are on screen: stores which racers the block named (all the display pass
    // ever stores) and asks the timer to announce a new record when the style says so.
    void resultsShown();
    // The accept pass: the results of the lanes in okLaneMask, with each racer's heats run and
    // average, its team rows and its release from the schedule, then the places, as one unit.
    // On failure nothing of it is stored and the results stay shown, ready to accept again. The
    // text logs are written after the heat is stored: their failure does not undo it, it is
    // only reported in the outcome.
    Accepted accept(int okLaneMask);
    // The shown results are thrown away; the heat stays scheduled.
    void drop();

    // The texts the record line along the bottom of the race page shows in turn: [0] the
    // record, [1]..[6] the cars of `deckHeat` by lane, or "Last Heat of Period n" when that heat
    // has no car.
    QStringList onDeckTexts(int deckHeat, const QString& recordText, int period) const;

    static QString noTimerText() { return "Korvex II must be connected."; }
    static QString noFinisherText(int heat);
    static QString textLogFailedText(int heat, const QString& error);

signals:
    void stateChanged(RaceHeat::State state);
    // The awaited block arrived and its display pass is ready in results().
    void resultsReceived();
    // The wait ended with nothing to show: the line failed, or the block could not be read
    // against the race. The heat stays scheduled.
    void waitAbandoned();

private:
    void setState(State state);
    void blockReceived();
    void waitLineLost();
    Lineup readLineup() const;

    RaceSession& m_session;
    TimerLink& m_timer;
    State m_state = State::Ready;
    Lineup m_lineup;
    QByteArray m_savedReply;
    std::optional<HeatResults> m_results;
};
