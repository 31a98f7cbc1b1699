#pragma once

#include "RaceState.h"
#include "TimerLaneFacts.h"

#include <QString>

class Dialogs;
class PeriodEndUi;
class RaceStore;

// Where the race stands: lanes in use, set, period and the cars still scheduled in the period.
// Nothing of it is stored: it is derived again from the racer rows after every change of
// consequence, so it survives restarts, race switches, repairs and clearing.
// One instance lives as long as the program.
class RaceProgress
{
public:
    enum class PeriodEnd { None, Period, Set };

    int LanesUsedCount = 0;
    int CurrentSet = 0;
    int CurrentPeriod = 0;
    // Running racers waiting in a heat of the current period; set by recountScheduled only.
    int ScheduledCount = 0;
    // Free running racers counted by the last CaptionCalculate (run already in this period).
    int FreeCount = 0;
    // A period has been scheduled in this run of the program: from then on the operator is
    // offered the next race order, whatever the race.
    bool PeriodScheduled = false;

    // Recounts the lanes in use and derives set and period from the first running racer in
    // speed order. With no lane in use the set and period keep their values.
    void DeriveSetAndPeriod(const RaceStore& store, int lanesUsedMask);

    // Counts the free and the scheduled running racers again (after a heat is accepted, or a
    // car added to a heat).
    void recountScheduled(const RaceStore& store);

    // Recounts the period's racers, derives set and period and returns where the race stands.
    // The caller shows it and then refreshes the record line (CalcAverageRecord).
    RaceState CaptionCalculate(const RaceStore& store, int lanesUsedMask, const QString& raceName,
                               const TimerLaneFacts& timer);

    // After a heat has been accepted and CaptionCalculate has run: when that heat closed the
    // period, tell the operator whether a period or a whole set has ended.
    PeriodEnd AnnouncePeriodEnd(Dialogs& dialogs, PeriodEndUi& ui) const;

    static QString periodEndText(int period);
    static QString setEndText(int set);
};
