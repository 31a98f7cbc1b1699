/*
 * Racer-table operations for the entry screen over RaceStore: free car number searches, parsing
 * and changing car numbers, adding and deleting racers, team rows and removal of incomplete
 * racers. FreeCarNumbers remembers, for each taken number it has passed, a jump to the free number
 * found after it, so repeated searches over one growing taken set skip long runs quickly. Changes
 * that reach the standings go through recalculateAfter, which runs the change and
 * RaceRecalculation::rebuild in one store transaction and publishes after the commit.
 */
#include "RacerEntryOps.h"

#include "RaceSession.h"
#include "core/HkError.h"
#include "operations/RaceRecalculation.h"
#include "store/RaceStore.h"

#include <algorithm>

QSet<int> RacerEntryOps::carNumbers(const RaceStore& store, qint64 exceptRecordId)
{
    return store.carNumbersExcept(exceptRecordId);
}

// Walks through taken numbers, using known jumps, to the first free number or kMaxCarNumber + 1,
// then points each taken number on the route straight at it. Example: taken {3,4,5}, from 3 gives
// 6 and stores jumps 3, 4 and 5 to 6. take only adds numbers, so a jump never passes a free one.
int RacerEntryOps::FreeCarNumbers::firstNotTaken(int from)
{
    int free = from;
    while (free <= kMaxCarNumber && m_taken.contains(free))
        free = m_skip.value(free, free + 1);
    // Every number passed now leads straight to the free one.
    for (int n = from; n < free && m_taken.contains(n);) {
        const int further = m_skip.value(n, n + 1);
        m_skip.insert(n, free);
        n = further;
    }
    return free;
}

// Searches from the adjusted start up to kMaxCarNumber, then once more from 1. Example: taken
// {5,6}, own 7, start 5: firstNotTaken gives 7, which is own, so the search goes on to 8.
int RacerEntryOps::FreeCarNumbers::next(int start, std::optional<int> own)
{
    auto search = [&](int from) {
        // A start past the range enters firstNotTaken at kMaxCarNumber + 1, which comes straight
        // back and sends the search round from 1.
        int i = std::min(from, kMaxCarNumber + 1);
        for (;;) {
            i = firstNotTaken(i);
            if (!own || i != *own || i > kMaxCarNumber)
                return i;
            ++i;
        }
    };
    int i = start < 1 ? 0 : start;
    if (own && start == *own && i <= kMaxCarNumber)
        ++i;
    i = search(i);
    if (i > kMaxCarNumber)
        i = search(1);
    if (i > kMaxCarNumber)
        throw HkError(QString("Every car number from 1 to %1 is in use: there is none for another racer.")
                          .arg(kMaxCarNumber));
    return i;
}

int RacerEntryOps::NextFreeCarNumber(const QSet<int>& taken, int start, std::optional<int> own)
{
    return FreeCarNumbers(taken).next(start, own);
}

int RacerEntryOps::NextFreeCarNumber(const RaceStore& store, int start, std::optional<int> own)
{
    return NextFreeCarNumber(carNumbers(store), start, own);
}

// Start and own both equal currentCarNumber, so the search steps past it; a result of 0, possible
// when the search begins at 0, is replaced by a search from 1.
int RacerEntryOps::newRacerCarNumber(const RaceStore& store, int currentCarNumber)
{
    FreeCarNumbers free(carNumbers(store));
    const int n = free.next(currentCarNumber, currentCarNumber);
    // Car 0 would be free too, but no racer is meant to get it.
    return n >= 1 ? n : free.next(1, std::nullopt);
}

// Zero and negative numbers parse too; changeCarNumber replaces any result below 1 with the first
// free number from 1.
std::optional<int> RacerEntryOps::parseCarNumber(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok, 10);
    if (!ok || n > kMaxCarNumber)
        return std::nullopt;
    return n;
}

// Example: typed "7", held by another racer, gives Jumped with that racer's id and 7; a free "30"
// renumbers the racer and its results to 30.
CarNumberChange RacerEntryOps::changeCarNumber(RaceStore& store, qint64 recordId, const QString& typed)
{
    const std::optional<RacerRow> row = store.racer(recordId);
    if (!row)
        throw HkError("The racer being edited is no longer in the race.");
    const std::optional<int> own = row->CAR_NUM;

    CarNumberChange out;
    out.recordId = recordId;
    out.carNumber = own.value_or(0);

    RaceStore::Transaction tx(store);
    // The racer's own number counts as free: it is the one being replaced.
    const QSet<int> taken = carNumbers(store, recordId);
    int a = 0;
    // The racer's own number is not in `taken`, so a blank field with own 12 yields 12 and ends
    // Unchanged; a racer with no number gets the first free one from 1.
    if (typed.trimmed().isEmpty()) {
        a = NextFreeCarNumber(taken, own.value_or(0), std::nullopt);
    } else if (const std::optional<int> parsed = parseCarNumber(typed)) {
        a = *parsed;
    } else {
        out.kind = CarNumberChange::Kind::Rejected;
        tx.commit();
        return out;
    }
    if (a < 1)
        a = NextFreeCarNumber(taken, 1, std::nullopt);

    if (own && a == *own) {
        tx.commit();
        return out;
    }
    if (taken.contains(a)) {
        const std::optional<RacerRow> other = store.racerByCar(a);
        out.kind = CarNumberChange::Kind::Jumped;
        out.carNumber = a;
        out.recordId = other->RecordID;
        tx.commit();
        return out;
    }
    store.renumberCar(recordId, a, own);
    tx.commit();
    out.kind = CarNumberChange::Kind::Renumbered;
    out.carNumber = a;
    return out;
}

qint64 RacerEntryOps::addRacer(RaceStore& store, int carNum, const QStringList& groups, bool running)
{
    RacerRow r;
    r.CAR_NUM = carNum;
    r.GROUP1 = groups.value(0);
    r.GROUP2 = groups.value(1);
    r.GROUP3 = groups.value(2);
    r.RUNNING = running;
    r.FIRST = " ";
    r.HEATS_RUN = 0;
    r.R_AVG = 0.0;
    return store.insertRacer(r);
}

// An id with no racer returns before any transaction; a racer with no car number has no results
// removed.
void RacerEntryOps::deleteRacer(RaceStore& store, qint64 recordId)
{
    const std::optional<RacerRow> row = store.racer(recordId);
    if (!row)
        return;
    RaceStore::Transaction tx(store);
    store.deleteRacer(recordId);
    // Results stay only while another racer still carries the number.
    if (row->CAR_NUM && !store.racerByCar(*row->CAR_NUM))
        store.deleteResultsOfCar(*row->CAR_NUM);
    tx.commit();
}

bool RacerEntryOps::addTeamIfMissing(RaceStore& store, int grouping, const QString& team)
{
    if (team.isEmpty() || grouping < 1 || grouping > 3)
        return false;
    const QString groupN = QString::number(grouping);
    return store.addTeamIfMissing(groupN, team);
}

// Example: items {"Blue", "blue jays"} and typed "BL" give 0, the first match in list order.
int RacerEntryOps::completeTeamName(const QStringList& items, const QString& typed)
{
    if (typed.isEmpty())
        return -1;
    for (int i = 0; i < items.size(); ++i)
        if (items[i].startsWith(typed, Qt::CaseInsensitive))
            return i;
    return -1;
}

int RacerEntryOps::deleteIncompleteRacers(RaceStore& store)
{
    return store.deleteIncompleteRacers();
}

// If the change or the rebuild throws, the transaction is left uncommitted and nothing is
// published.
void RacerEntryOps::recalculateAfter(RaceRecalculation& recalc, const std::function<void(RaceStore&)>& change)
{
    RaceStore& store = recalc.session().store();
    RaceRecalculation::Outcome outcome;
    {
        RaceStore::Transaction tx(store);
        change(store);
        outcome = recalc.rebuild();
        tx.commit();
    }
    recalc.publish(RaceRecalculation::Sender::Other, outcome);
}

void RacerEntryOps::setRunning(RaceStore& store, std::optional<qint64> recordId, bool running)
{
    store.setRunning(recordId, running);
}

void RacerEntryOps::leaveEntries(RaceRecalculation& recalc)
{
    recalculateAfter(recalc, [](RaceStore& store) { deleteIncompleteRacers(store); });
}

// Example: 8 racers with 5 running show "Entries: 8" and "Running: 5"; with no store open the
// counts stay 0 and both texts stay empty.
EntryCounts RacerEntryOps::entryCounts(const RaceStore& store)
{
    EntryCounts c;
    if (!store.isOpen())
        return c;
    const RacerCounts counts = store.racerCounts();
    c.records = counts.all;
    c.RunningCount = counts.running;
    // An empty table shows 1: the screen is about to make its first racer.
    const int shown = c.records == 0 ? 1 : c.records;
    c.entriesText = QString("Entries: %1").arg(shown);
    c.runningText = QString("Running: %1").arg(c.records == 0 ? 1 : c.RunningCount);
    return c;
}
