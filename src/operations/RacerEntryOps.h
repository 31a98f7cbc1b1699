#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class RaceRecalculation;
class RaceStore;

// The racer entry screen's counters: the display values and the true counts.
struct EntryCounts
{
    int records = 0;      // racers in the table
    int RunningCount = 0; // racers marked running
    QString entriesText;  // "Entries: " + records, shown as 1 while the table is empty
    QString runningText;  // "Running: " + running, as the screen has always shown it
};

// What leaving the car number field did.
struct CarNumberChange
{
    enum class Kind {
        Unchanged,  // the racer keeps its number
        Renumbered, // the racer and its heat results now carry `carNumber`
        Jumped,     // another racer has the number: it becomes current, nothing is renumbered
        Rejected    // the text is not a whole number: the racer keeps its number
    };
    Kind kind = Kind::Unchanged;
    int carNumber = 0;   // the car number of the racer now current
    qint64 recordId = 0; // the racer now current
};

// The racer-table operations of the entry screen that other commands rely on too.
class RacerEntryOps
{
public:
    // Car numbers given out or typed run up to this: the car number field and the screens hold
    // five digits.
    static constexpr int kMaxCarNumber = 99999;

    // The car numbers in use, for a run of free-number searches: each search passes the numbers
    // in use in about constant time, so an import of thousands of racers who all wish one number
    // stays linear.
    class FreeCarNumbers
    {
    public:
        explicit FreeCarNumbers(QSet<int> taken) : m_taken(std::move(taken)) {}
        void take(int carNum) { m_taken.insert(carNum); }
        // The smallest car number from `start` on that no racer has: a start below 1 counts as 0,
        // a start equal to the current racer's own number (`own`) as the number after it, and
        // `own` itself is never given out. Past kMaxCarNumber the search goes on from 1; HkError
        // when every number is in use.
        int next(int start, std::optional<int> own);

    private:
        int firstNotTaken(int from);
        QSet<int> m_taken;
        QHash<int, int> m_skip; // a number in use → one further on; every number between is in use
    };

    // FreeCarNumbers::next over the race's car numbers.
    static int NextFreeCarNumber(const RaceStore& store, int start, std::optional<int> own);
    static int NextFreeCarNumber(const QSet<int>& taken, int start, std::optional<int> own);
    static QSet<int> carNumbers(const RaceStore& store, qint64 exceptRecordId = 0);

    // The number a new racer gets when it is started from the racer with `currentCarNumber`:
    // the next free one above it, never below 1.
    static int newRacerCarNumber(const RaceStore& store, int currentCarNumber);

    // A whole number up to kMaxCarNumber (spaces around it allowed); nullopt for anything else,
    // the empty text and larger numbers included.
    static std::optional<int> parseCarNumber(const QString& text);

    // The car number field of racer `recordId` is left with `typed` in it. An existing number
    // goes to that racer; a free one renumbers the racer and moves its heat results with it,
    // in one transaction. Works from the racer's stored number, whatever the screen last showed.
    static CarNumberChange changeCarNumber(RaceStore& store, qint64 recordId, const QString& typed);

    // Stores a new racer with the given number, the previous racer's groups and running flag,
    // a first name of one space (so it counts as incomplete until one is typed) and no results.
    static qint64 addRacer(RaceStore& store, int carNum, const QStringList& groups, bool running);

    // Deletes a racer together with the heat results of its car number, as one unit.
    static void deleteRacer(RaceStore& store, qint64 recordId);

    // A team typed into group box `grouping` (1..3) gets its team row when it has none.
    // Returns whether a row was added.
    static bool addTeamIfMissing(RaceStore& store, int grouping, const QString& team);

    // The first item that starts with `typed`, regardless of letter case; -1 when none.
    static int completeTeamName(const QStringList& items, const QString& typed);

    // Deletes every racer whose car number or first name is empty after trimming spaces,
    // except one with heat results: deleting it would orphan them. Returns how many went.
    static int deleteIncompleteRacers(RaceStore& store);

    // A change whose consequences reach the standings: the change and the full rebuild are
    // stored as one unit, then the rebuild is published as for any control.
    static void recalculateAfter(RaceRecalculation& recalc, const std::function<void(RaceStore&)>& change);

    // The running flag of one racer, or of every racer when no racer is named. The standings
    // follow from it: run it inside recalculateAfter.
    static void setRunning(RaceStore& store, std::optional<qint64> recordId, bool running);

    // Leaving the entry screen, once the screen has stored the racer being edited: incomplete
    // racers go and everything is worked out again, in one transaction.
    static void leaveEntries(RaceRecalculation& recalc);

    static EntryCounts entryCounts(const RaceStore& store);
};
