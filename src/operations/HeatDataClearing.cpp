/*
 * Carries out the two clearing commands on the session's store. Each asks with No as the Enter
 * button and touches nothing unless Yes is pressed, then deletes inside one transaction under a
 * busy guard. Start Over clears the record after the commit; clearing a period rebuilds inside the
 * transaction and publishes afterwards.
 */
#include "HeatDataClearing.h"

#include "RaceSession.h"
#include "core/BusyGuard.h"
#include "core/Dialogs.h"
#include "operations/RaceRecalculation.h"
#include "store/RaceStore.h"

bool HeatDataClearing::startOver(RaceRecalculation& recalc)
{
    RaceSession& session = recalc.session();
    const QString r = session.RaceName();
    const QString ask = "Confirm erase ALL previous " + r +
                        " HEAT DATA.\nThis will leave the racer's names and "
                        "related data intact\nIn effect this is a \"Start Over!\" command.";
    if (session.dialogs().confirm(ask, {Dialogs::Button::Yes, Dialogs::Button::No}, Dialogs::Button::No) !=
        Dialogs::Button::Yes)
        return false;
    RaceStore& store = session.store();
    BusyGuard busy(session.busy());
    {
        RaceStore::Transaction tx(store);
        store.clearAllHeatData();
        tx.commit();
    }
    // Reached only after the commit, so an error during the erasure leaves the record as it was.
    recalc.clearRecord();
    return true;
}

bool HeatDataClearing::clearThisPeriod(RaceRecalculation& recalc, int CurrentSet, int CurrentPeriod)
{
    RaceSession& session = recalc.session();
    RaceStore& store = session.store();
    const QString r = session.RaceName();

    // The last racer in speed order: running, without a heat waiting when any such racer exists.
    int n = 0;
    bool resultsOfPeriod = false;
    {
        const std::vector<RacerRow> racers = store.racers(RacerOrder::Speed);
        if (!racers.empty()) {
            const RacerRow& last = racers.back();
            n = last.HEATS_RUN;
            resultsOfPeriod = last.NOT_ASSIGNED.value_or(false);
        }
    }

    QString ask;
    if (resultsOfPeriod)
        ask = "Confirm erase ALL " + r + " HEAT DATA for period " + QString::number(n) +
              "\nand any remaining scheduled heats if they exist.\nThis will leave the racer's names and "
              "previous "
              "periods intact.";
    else
        ask = "Confirm erase the " + r + " Heat Schedule for Set " + QString::number(CurrentSet) +
              ", Period " + QString::number(CurrentPeriod) +
              ".\nThis will leave the racer's names and previous periods intact.";
    if (session.dialogs().confirm(ask, {Dialogs::Button::Yes, Dialogs::Button::No}, Dialogs::Button::No) !=
        Dialogs::Button::Yes)
        return false;

    BusyGuard busy(session.busy());
    RaceRecalculation::Outcome outcome;
    {
        RaceStore::Transaction tx(store);
        // With n at 0 nothing is deleted, even when the flag is set; with n at 2, each car's
        // second result goes.
        if (resultsOfPeriod && n > 0)
            // Each car's n-th result in the order recorded; cars with fewer results keep theirs.
            store.deleteNthResultOfEachCar(n);
        store.unscheduleAll();
        outcome = recalc.rebuild();
        tx.commit();
    }
    // Published only after the transaction has committed, with the guard passed along for publish
    // to use.
    recalc.publish(RaceRecalculation::Sender::None, outcome, &busy);
    return true;
}
