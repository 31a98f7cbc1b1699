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
    // While the run works, a schedule can be neither created nor printed.
    virtual void scheduleBusy() {}
    // Both are offered again; `periodScheduled`: a period has been scheduled in this run of the
    // program.
    virtual void scheduleOffered(bool periodScheduled) { Q_UNUSED(periodScheduled); }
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
