#pragma once

#include "AwardsPresentation.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class RaceHeat;
class RaceRecalculation;
class RaceSession;
struct AverageRecord;
struct RacerRow;

// What the audience sees of the race: the heat on the track, the last results, the cars on deck,
// the standings, the schedule still to run and the teams, as plain data. It follows the race
// loop's own signals and reads the open race's store when something changed, never on a clock,
// so the audience display and the live results page show what the race page shows. The last
// results come from the store unless the race page shows a heat's results: a board opened late,
// or after a restart, shows the same, and results taken away are gone from it too.
class RaceBoard : public QObject
{
    Q_OBJECT
public:
    struct Car
    {
        int lane = 0;
        int car = 0;
        QString name; // FIRST + " " + LAST
        QString misc;
        QString team; // GROUP1
    };

    // One row of a heat's results as the race page shows it.
    struct Result
    {
        QString position; // " 1", "Tie", "dnf", "?"
        QString lane;
        QString car;
        QString name;
        QString time;
        QString diff; // a difference or "Record"
    };

    struct Standing
    {
        QString place;
        int car = 0;
        QString name;
        int heatsRun = 0;
        double average = 0;
        QString groups[3];
    };

    struct ScheduledHeat
    {
        int heat = 0;
        QList<Car> cars;
    };

    struct Team
    {
        QString name;
        int runs = 0;
        double average = 0;
    };

    struct Category
    {
        QString title; // the grouping's name, or "Group k" when it has none
        QList<Team> teams;
    };

    enum class Track { Idle, UpNext, Running, ResultsShown };

    struct Snapshot
    {
        quint64 version = 0;
        QString raceName;
        int set = 0;
        int period = 0;
        QString recordLine;

        // UpNext: the lowest scheduled heat, not started yet; Running: started, waiting for the
        // timer; ResultsShown: its results are on the race page; Idle: nothing scheduled.
        Track track = Track::Idle;
        int trackHeat = 0;
        QList<Car> trackCars;

        // The results on the race page, else those of the last heat stored. resultsHeat is 0
        // when no heat has results, or when the heat's number was given to a heat of a later
        // period (its results are still shown).
        int resultsHeat = 0;
        QList<Result> results;

        int deckHeat = 0; // the scheduled heat after the one on the track; 0 when there is none
        QList<Car> deckCars;
        // The scheduled heat after the deck heat, so a pit crew can stage two heats ahead; 0 when
        // there is none.
        int holeHeat = 0;
        QList<Car> holeCars;

        QList<Standing> standings; // by place
        QList<ScheduledHeat> schedule;
        QList<Category> categories;

        // The awards ceremony: while it runs the audience sees the awards revealed so far, in the
        // order they were revealed, instead of the race.
        bool awardsShown = false;
        QList<Award> awards;
        int awardsTotal = 0;
        QString awardsProvisional;
    };

    RaceBoard(RaceSession& session, RaceRecalculation& recalc, RaceHeat& heat, QObject* parent = nullptr);
    ~RaceBoard() override;

    // The board as it stands now; read again from the store first when a change is pending. Each
    // snapshot is immutable: a reader may keep it while the race goes on.
    std::shared_ptr<const Snapshot> snapshot();
    // Reads everything again now.
    void refresh();

    // The awards ceremony the audience display and the live page follow.
    AwardsPresentation& awards() { return m_awards; }

    static QString trackTitle(const Snapshot& s);
    // An average over `count` results to four decimals, halves rounded up from the exact sum.
    static QString averageText(double average, int count);

signals:
    // A new snapshot is ready (the change that caused it has settled).
    void changed();

private:
    void recordChanged(const AverageRecord& record);
    // Coalesces a burst of signals into one read, after the handler that sent them returns.
    void schedule();
    // The last heat whose results stand in the store: the results of its last acceptance.
    void readStoredResults(Snapshot& s, const std::vector<RacerRow>& racers) const;

    RaceSession& m_session;
    RaceHeat& m_heat;
    AwardsPresentation m_awards;
    std::shared_ptr<const Snapshot> m_snapshot;
    QString m_recordLine;
    bool m_dirty = true;
    bool m_pending = false;
};
