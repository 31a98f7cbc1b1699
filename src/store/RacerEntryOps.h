#pragma once

#include <QSet>
#include <QString>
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

// The racer-table operations of the entry screen that other commands rely on too.
class RacerEntryOps
{
public:
    // The smallest car number from `start` on that no racer has: a start below 1 counts as 0,
    // a start equal to the current racer's own number (`own`) as the number after it, and
    // `own` itself is never given out.
    static int NextFreeCarNumber(const RaceStore& store, int start, std::optional<int> own);
    static int NextFreeCarNumber(const QSet<int>& taken, int start, std::optional<int> own);
    static QSet<int> carNumbers(const RaceStore& store);

    // Deletes every racer whose car number or first name is empty after trimming spaces.
    // Returns how many went.
    static int deleteIncompleteRacers(RaceStore& store);

    // Leaving the entry screen, once the screen has stored the racer being edited: incomplete
    // racers go and everything is worked out again, in one transaction.
    static void EntriesExit(RaceRecalculation& recalc);

    static EntryCounts CountHowMany(const RaceStore& store);
};
