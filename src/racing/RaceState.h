#pragma once

#include <QString>

// Where the race stands, as the screens need it after every change of consequence. Plain
// values: each screen maps them onto its own controls.
struct RaceState
{
    int totalRacers = 0; // running racers of the period: raced plus scheduled
    int scheduled = 0;   // running racers waiting in a heat of the period
    int raced = 0;       // running racers free again in the period (0 between periods)
    int set = 0;
    int period = 0;
    // No heat of a period is waiting: the heat counter shows that nothing runs.
    bool betweenPeriods = false;

    // A new period may be scheduled only when nothing of the current one is waiting.
    bool canCreateHeatOrder = false;
    bool canRunHeat = false;
    // Results or a schedule exist that the clearing commands could throw away.
    bool canClearHeats = false;

    QString raceName;
    QString windowCaption;

    // The lanes in use may change only before racing begins, and only to lanes the timer has.
    bool timerConnected = false;
    int timerLaneMask = 0;
    bool lanesChangeable = false;
};
