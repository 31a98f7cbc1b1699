#pragma once

class Dialogs;
class RaceRecalculation;
class RaceSession;
class Shell;
class TimerLink;

// Everything a screen works with: the open race, its recalculation, the timer link, the
// operator's dialogs and the main window's shell. Screens never reach one another.
struct ScreenContext
{
    RaceSession& session;
    RaceRecalculation& recalc;
    TimerLink& timer;
    Dialogs& dialogs;
    Shell& shell;
};
