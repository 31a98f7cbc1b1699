#include "HeatDataClearing.h"

#include "RaceSession.h"
#include "core/BusyGuard.h"
#include "core/Dialogs.h"
#include "operations/RaceRecalculation.h"
#include "store/RaceStore.h"

#include <QSqlQuery>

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
        // The schedule itself (LANE, HEAT) stays; every racer waits to be scheduled again.
        store.exec("UPDATE Racers SET R_AVG = 0, HEATS_RUN = 0, PLACE = NULL, NOT_ASSIGNED = 1");
        store.exec("UPDATE Teams SET T_Avg = 0, Runs = 0");
        store.exec("DELETE FROM Heats");
        tx.commit();
    }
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
        QSqlQuery q =
            store.exec("SELECT HEATS_RUN, NOT_ASSIGNED FROM Racers "
                       "ORDER BY RUNNING DESC, NOT_ASSIGNED DESC, R_AVG DESC, RecordID DESC LIMIT 1");
        if (q.next()) {
            n = q.value(0).toInt();
            resultsOfPeriod = !q.value(1).isNull() && q.value(1).toInt() != 0;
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
        if (resultsOfPeriod && n > 0)
            // Each car's n-th result in the order recorded; cars with fewer results keep theirs.
            store.exec("DELETE FROM Heats WHERE RecordID IN (SELECT RecordID FROM (SELECT RecordID, "
                       "row_number() OVER (PARTITION BY CAR_NUM ORDER BY RecordID) AS nth FROM Heats) "
                       "WHERE nth = ?)",
                       {n});
        store.exec("UPDATE Racers SET LANE = NULL, HEAT = NULL, NOT_ASSIGNED = 1");
        outcome = recalc.rebuild();
        tx.commit();
    }
    recalc.publish(RaceRecalculation::Sender::None, outcome, &busy);
    return true;
}
