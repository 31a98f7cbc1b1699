#pragma once

#include <QString>

// The screen side of "Create Heat Order". The scheduler decides what happens and in which
// order; the screen only carries it out. Every step defaults to nothing.
class SchedulingUi
{
public:
    virtual ~SchedulingUi() = default;

    // The run has begun: no heat may be started until it ends.
    virtual void schedulingStarted() {}
    // The two schedule buttons (create, and print the schedule) are out of use while the run
    // works.
    virtual void scheduleButtonsWorking() {}
    // They are back in use; `periodScheduled`: a period has been scheduled in this run of the
    // program.
    virtual void scheduleButtonsReady(bool periodScheduled) { Q_UNUSED(periodScheduled); }
    // The schedule (and the recalculation it needed) is stored: what the recalculation worked
    // out may be shown now, before the schedule itself is.
    virtual void scheduleStored() {}
    // Work out where the race stands and show it.
    virtual void recount() {}
    // Preview the heat schedule report.
    virtual void previewSchedule() {}
    // The on-deck texts of the given heat.
    virtual void showOnDeck(int heat) { Q_UNUSED(heat); }
    // Show the race page, ready to run the first heat.
    virtual void showRacePage() {}
};
