/*
 * Combines several stored races into one target race. join runs the dialogue (confirmation, target
 * name, source files) and then closes the open race and opens the target, creating it if needed.
 * In one transaction it appends each source's racer and heat files, merges racers that share a car
 * number, rebuilds the standings through RaceRecalculation and stores the settings, then publishes
 * the outcome. On any exception the race that was open before is reopened and target files made by
 * this join are discarded. copyRace and mergeRepeatedCarNumbers work on any open store.
 */
#include "RaceJoin.h"

#include "RaceSession.h"
#include "core/BusyGuard.h"
#include "core/Dialogs.h"
#include "core/HkError.h"
#include "operations/RaceRecalculation.h"
#include "store/RaceFiles.h"
#include "store/RaceStore.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The joined text is cut to 15 characters: "Alexandra" and "Maximilian" give "Alexandra/Maxim".
QString joinText(const QString& a, const QString& b)
{
    return (a + "/" + b).left(15);
}

} // namespace

void RaceJoin::copyRace(RaceStore& target, const QString& racersPath, const QString& heatsPath)
{
    // Both files go in under one transaction, which nests inside join's own.
    RaceStore::Transaction tx(target);
    target.appendRaceFile(TableKind::Racers, racersPath);
    target.appendRaceFile(TableKind::Heats, heatsPath);
    tx.commit();
}

void RaceJoin::mergeRepeatedCarNumbers(RaceStore& store)
{
    struct Kept
    {
        qint64 id;
        int car;
        QString first;
        QString last;
        bool changed;
    };
    std::vector<Kept> kept;
    std::vector<qint64> gone;
    // Car-number order puts the racers of one car next to each other, so comparing with
    // kept.back() finds every repeat.
    for (const RacerRow& r : store.racers(RacerOrder::CarNumber)) {
        // Racers without a car number are neither kept nor deleted.
        if (!r.CAR_NUM)
            continue;
        const int car = *r.CAR_NUM;
        const QString& first = r.FIRST;
        const QString& last = r.LAST;
        if (kept.empty() || kept.back().car != car) {
            kept.push_back({r.RecordID, car, first, last, false});
            continue;
        }
        Kept& k = kept.back();
        // First names are always joined, even when equal: "Sam" twice gives "Sam/Sam". A last name
        // is joined only when it differs from the text kept so far, so after "Lee/Park" a third
        // "Lee" is added again.
        k.first = joinText(k.first, first);
        if (last != k.last)
            k.last = joinText(k.last, last);
        k.changed = true;
        gone.push_back(r.RecordID);
    }
    // The changes are made after the read loop, in one transaction, renames before deletions.
    RaceStore::Transaction tx(store);
    for (const Kept& k : kept)
        if (k.changed)
            store.renameRacer(k.id, k.first, k.last);
    for (qint64 id : gone)
        store.deleteRacer(id);
    tx.commit();
}

void RaceJoin::join(RaceRecalculation& recalc)
{
    RaceSession& session = recalc.session();
    Dialogs& dialogs = session.dialogs();
    const DataFolder& folder = session.folder();

    const QString intro =
        "JOIN combines the results from DIFFERENT races into ONE RACE. \n\nResults and names "
        "from Cars with the same number are merged.\nUnique car numbers are maintained "
        "separately.\n\nUse CNTR-Click to select the race names to combine.\n\n\"Yes\" to Join "
        "two or more data sets together.\n\n\"Cancel\" to return to the current data.";
    if (dialogs.confirm(intro, {Dialogs::Button::Yes, Dialogs::Button::Cancel}) != Dialogs::Button::Yes)
        return;
    const auto typed =
        dialogs.input("Name of Joined Data Files", "Enter the new name up to 8 characters", QString());
    // A cancelled or empty name ends the join before anything is closed.
    if (!typed || typed->isEmpty())
        return;
    const auto target = NormalizeRaceName(*typed, dialogs, folder, false);
    if (!target)
        return;
    const QString t = *target;

    Dialogs::FileDialog dialog = RaceSession::raceFileDialog("Join Multiple Data Sets.", "HK (*.hk2)|*.hk2");
    dialog.folder = folder.path();
    const QStringList picked = dialogs.openFiles(dialog);
    if (picked.isEmpty())
        return;

    RaceFiles files(folder);
    const bool targetExists = files.exists(t);
    // An existing target counts as one of the races, so one picked file is then enough; otherwise
    // two are needed.
    if (picked.size() < (targetExists ? 1 : 2)) {
        dialogs.notice("You must have at least two existing races to join.");
        return;
    }

    const QString previous = session.RaceName();
    // From here on, every early return reopens the race that was open before.
    session.CloseRaceTables();
    QStringList created; // files of the target made by this join; older ones are never removed
    if (targetExists) {
        const QString ask =
            "File name " + t + " already exists!\nOK will combine all the new data in " + t +
            "\nand include the data already in " + t +
            ".\nCANCEL will exit with no change.\n\n"
            "If you want to keep the old data intact hit\nCANCEL, then start over by using a new "
            "name. ";
        if (dialogs.confirm(ask, {Dialogs::Button::Ok, Dialogs::Button::Cancel}) != Dialogs::Button::Ok) {
            session.OpenDataFiles(previous);
            return;
        }
    } else if (auto error = files.createProvisionalRace(t, &created)) {
        dialogs.notice(*error);
        session.OpenDataFiles(previous);
        return;
    }

    BusyGuard busy(session.busy());
    RaceRecalculation::Outcome outcome;
    bool noRacers = false;
    try {
        session.OpenDataFiles(t);
        RaceStore& store = session.store();
        RaceStore::Transaction tx(store);
        // Sources are appended in the order they were picked.
        for (const QString& file : picked) {
            const auto source = NormalizeRaceName(file, dialogs, folder, true);
            // The target among the sources adds nothing: its rows are there already.
            if (!source || source->compare(t, Qt::CaseInsensitive) == 0)
                continue;
            copyRace(store, folder.resolve(RaceStore::fileName(*source, "racers")),
                     folder.resolve(RaceStore::fileName(*source, "heats")));
        }
        // With no racer at all, the merge, the rebuild and the settings are skipped, but the
        // commit and keepCreatedRace still run.
        noRacers = store.racerCount() == 0;
        if (!noRacers) {
            mergeRepeatedCarNumbers(store);
            outcome = recalc.rebuild();
            // The joined race keeps the settings in effect, stored with the rest of the join.
            session.StoreUserSettings();
        }
        tx.commit();
        files.keepCreatedRace(t);
    } catch (...) {
        // Nothing of the join was stored: the race that was open comes back, and the files made
        // for this join, which hold nothing, go again.
        try {
            // The target is closed before its created files are discarded and the previous race is
            // reopened.
            session.CloseRaceTables();
            if (!created.isEmpty())
                files.discardCreatedRace(t);
            session.OpenDataFiles(previous);
        } catch (...) {
            // The error that ended the join is the one the operator needs to see.
        }
        throw;
    }
    if (noRacers) {
        busy.restore();
        dialogs.notice("        No file has any racers!!!\nYou are beginning racing with no entries.");
        // The target is opened again here, after the notice, instead of being published.
        session.OpenDataFiles(t);
        return;
    }
    // Sender::None makes publish ask for the setup page, and passing busy lets the wait end before
    // any message.
    recalc.publish(RaceRecalculation::Sender::None, outcome, &busy);
}
