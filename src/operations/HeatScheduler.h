#pragma once

#include <QString>
#include <functional>

class RaceProgress;
class RaceSession;
class SchedulingUi;

// "Create Heat Order": gives every due running car a heat and a lane for one period, so that
// over a set every car runs once in every lane in use, heats are as full as the lanes allow
// and, from the second period on, the fastest cars run last.
class HeatScheduler
{
public:
    enum class Stop { Scheduled, NoRacers, NoneRunning, NoTimer };

    struct Outcome
    {
        Stop stop = Stop::Scheduled;
        int period = 0;   // P, the period scheduled
        int dueCount = 0; // N, the cars due
        int placed = 0;   // cars given a heat
        int heats = 0;    // heats formed
        bool repaired = false;
        bool newSetWarning = false;
    };

    // repair: the full recalculation, run when the due cars are not all the running cars. It runs
    // inside the scheduling transaction, so it must not commit or reopen the race on its own.
    HeatScheduler(RaceSession& session, SchedulingUi& ui, std::function<void()> repair);

    // The work of "Create Heat Order". Either all of the period's schedule is stored or, on an error,
    // none of it, with the screen put back as it was.
    Outcome CreateHeatOrder(bool timerConnected);

private:
    RaceSession& m_session;
    RaceProgress& m_progress;
    SchedulingUi& m_ui;
    std::function<void()> m_repair;
};
