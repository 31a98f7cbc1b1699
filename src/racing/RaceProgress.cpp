/*
 * Derives where the race stands from the store's racer rows, turns it into the values the screens
 * show, and announces the end of a period or set through the dialogs and a PeriodEndUi.
 * CaptionCalculate recounts the racers, then derives set and period, then fills a RaceState.
 * AnnouncePeriodEnd reads the counts that call left behind, so it has to follow it.
 */
#include "RaceProgress.h"

#include "PeriodEndUi.h"
#include "core/Dialogs.h"
#include "store/RaceStore.h"

#include <bit>

namespace {

// Counts only bits 0..5, that is lanes 1..6, and ignores higher bits: 45 (lanes 1, 3, 4 and 6)
// gives 4.
int laneCount(int mask)
{
    return std::popcount(static_cast<unsigned>(mask & 63));
}

} // namespace

void RaceProgress::DeriveSetAndPeriod(const RaceStore& store, int lanesUsedMask)
{
    LanesUsedCount = laneCount(lanesUsedMask);
    if (LanesUsedCount == 0)
        return;

    // The first running racer in speed order: a scheduled one if any is scheduled (its heat of
    // this period still to come), otherwise the free one with the best average.
    const std::optional<RacerRow> first = store.firstRunningInSpeedOrder();
    int raw = 1;
    if (first) {
        // A racer counts as scheduled only when NOT_ASSIGNED holds a value and that value is
        // false.
        const bool scheduled = first->NOT_ASSIGNED.has_value() && !*first->NOT_ASSIGNED;
        // A scheduled racer also counts the heat it is waiting for.
        raw = first->HEATS_RUN + (scheduled ? 1 : 0);
    }
    // With no running racer, or one that has run nothing and waits for nothing, the race stands in
    // set 1, period 1.
    if (raw < 1)
        raw = 1;
    // Example with 4 lanes: HEATS_RUN 5 and scheduled gives raw 6, so set 2 and period 2. Raw 8
    // gives period 0, which becomes 4 below.
    CurrentSet = (raw - 1) / LanesUsedCount + 1;
    CurrentPeriod = raw % LanesUsedCount;
    if (CurrentPeriod == 0)
        CurrentPeriod = LanesUsedCount;
}

void RaceProgress::recountScheduled(const RaceStore& store)
{
    const RacerCounts c = store.racerCounts();
    FreeCount = c.free;
    ScheduledCount = c.scheduled;
}

RaceState RaceProgress::CaptionCalculate(const RaceStore& store, int lanesUsedMask, const QString& raceName,
                                         const TimerLaneFacts& timer)
{
    recountScheduled(store);
    const bool heatsExist = store.heatsExist();

    DeriveSetAndPeriod(store, lanesUsedMask);

    RaceState s;
    s.canClearHeats = ScheduledCount > 0 || heatsExist;
    s.set = CurrentSet;
    s.period = CurrentPeriod;
    s.scheduled = ScheduledCount;
    s.betweenPeriods = ScheduledCount == 0;
    // Between periods no racer counts as raced.
    s.raced = ScheduledCount != 0 ? FreeCount : 0;
    s.totalRacers = FreeCount + ScheduledCount;
    s.canCreateHeatOrder = ScheduledCount <= 0;
    s.canRunHeat = ScheduledCount > 0;
    s.raceName = raceName;
    s.windowCaption = timer.CaptionPrefix + raceName;
    s.timerConnected = timer.TimerConnected;
    s.timerLaneMask = timer.TimerLaneMask;
    s.lanesChangeable = timer.TimerConnected && !heatsExist && ScheduledCount == 0;
    return s;
}

QString RaceProgress::periodEndText(int period)
{
    return QString(15, ' ') + "End of PERIOD " + QString::number(period) + "\n\n" +
           "Print and Announce Results by Speed";
}

QString RaceProgress::setEndText(int set)
{
    return QString(25, ' ') + "END OF SET " + QString::number(set) + "\n\r\n" +
           "ALL CARS HAVE RUN IN ALL LANES EQUALLY." + "\n\n" + QString(8, ' ') +
           "THIS IS THE END OF MOST RACES.";
}

RaceProgress::PeriodEnd RaceProgress::AnnouncePeriodEnd(Dialogs& dialogs, PeriodEndUi& ui) const
{
    if (CurrentPeriod <= 0 || ScheduledCount != 0)
        return PeriodEnd::None;

    ui.stopOnDeck();
    PeriodEnd end;
    // Periods run from 1 to LanesUsedCount, so only the last period of a set is a multiple of the
    // lane count. The first test keeps the modulo from dividing by zero.
    if (LanesUsedCount <= 0 || CurrentPeriod % LanesUsedCount != 0) {
        dialogs.notice(periodEndText(CurrentPeriod));
        ui.showPeriodOver();
        end = PeriodEnd::Period;
    } else {
        ui.beginSetEndDisplay();
        dialogs.notice(setEndText(CurrentSet));
        ui.showPeriodOver();
        ui.endSetEndDisplay();
        end = PeriodEnd::Set;
    }
    ui.showReportsPage();
    return end;
}
