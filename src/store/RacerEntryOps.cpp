/*
 * Gives the entry screen its car-number allocation, its removal of incomplete racers, its counters
 * and its exit sequence. Statements go straight to the race's connection through the store.
 */
#include "RacerEntryOps.h"

#include "RaceSession.h"
#include "RaceStore.h"
#include "standings/RaceRecalculation.h"

#include <QSqlQuery>

QSet<int> RacerEntryOps::carNumbers(const RaceStore& store)
{
    QSet<int> taken;
    QSqlQuery q = store.exec("SELECT DISTINCT CAR_NUM FROM Racers WHERE CAR_NUM IS NOT NULL");
    while (q.next())
        taken.insert(q.value(0).toInt());
    return taken;
}

int RacerEntryOps::NextFreeCarNumber(const QSet<int>& taken, int start, std::optional<int> own)
{
    // Example: taken {1,2,4}, start 2, own 2: i starts at 2, moves to 3 because it equals own, and
    // 3 is free, so 3 is returned. A start of -5 begins the search at 0.
    int i = start < 1 ? 0 : start;
    if (own && start == *own)
        ++i;
    while (taken.contains(i) || (own && i == *own))
        ++i;
    return i;
}

int RacerEntryOps::NextFreeCarNumber(const RaceStore& store, int start, std::optional<int> own)
{
    return NextFreeCarNumber(carNumbers(store), start, own);
}

int RacerEntryOps::deleteIncompleteRacers(RaceStore& store)
{
    // CAR_NUM is cast to text so that trim can also test a number column stored as blank text.
    QSqlQuery q = store.exec("DELETE FROM Racers WHERE CAR_NUM IS NULL OR trim(CAST(CAR_NUM AS TEXT), ' ') = '' "
                             "OR FIRST IS NULL OR trim(FIRST, ' ') = ''");
    return q.numRowsAffected();
}

void RacerEntryOps::EntriesExit(RaceRecalculation& recalc)
{
    RaceStore& store = recalc.session().store();
    RaceRecalculation::Outcome outcome;
    {
        // The deletion and the rebuild commit together. An exception from either leaves the scope
        // without commit, so neither is kept and publish is skipped.
        RaceStore::Transaction tx(store);
        deleteIncompleteRacers(store);
        outcome = recalc.rebuild();
        tx.commit();
    }
    // Listeners are told only after the commit, so they read the stored state.
    recalc.publish(RaceRecalculation::Sender::Other, outcome);
}

EntryCounts RacerEntryOps::CountHowMany(const RaceStore& store)
{
    EntryCounts c;
    // A closed race leaves every count 0 and both texts empty.
    if (!store.isOpen())
        return c;
    // The CASE yields NULL for a racer not running, and count() skips NULLs, so only running
    // racers are counted.
    QSqlQuery q = store.exec("SELECT count(*), count(CASE WHEN RUNNING THEN 1 END) FROM Racers");
    if (q.next()) {
        c.records = q.value(0).toInt();
        c.RunningCount = q.value(1).toInt();
    }
    // An empty table shows 1: the screen is about to make its first racer.
    const int shown = c.records == 0 ? 1 : c.records;
    c.entriesText = QString("Entries: %1").arg(shown);
    // An empty table also shows "Running: 1", matching the entries counter.
    c.runningText = QString("Running: %1").arg(c.records == 0 ? 1 : c.RunningCount);
    return c;
}
