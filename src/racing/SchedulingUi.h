#pragma once

#include <QString>

// The screen side of "Create Heat Order". The scheduler decides what happens and in which
// order; the screen only carries it out. Every step defaults to nothing.
class SchedulingUi
{
public:
    virtual ~SchedulingUi() = default;

    // Refresh the entry counters of the Entries page.
    virtual void CountHowMany() {}
    virtual void showEntriesPage() {}

    // Remember the cursor and show the hourglass; disable the main window and btRunHeat.
    virtual void beginBusy() {}
    // While the lane boxes can still be changed, their state becomes the lanes in use.
    virtual void PanelLanesUsedClick() {}
    // Captions and enabled state of btCreateRuns and bRePrint.
    virtual void setScheduleButtons(const QString& createRunsCaption, const QString& rePrintCaption,
                                    bool enabled)
    {
        Q_UNUSED(createRunsCaption);
        Q_UNUSED(rePrintCaption);
        Q_UNUSED(enabled);
    }

    virtual void progressStart(int maximum) { Q_UNUSED(maximum); }
    virtual void progressAdvance(int steps) { Q_UNUSED(steps); }
    virtual void progressHide() {}

    // Recalculate and show the race progress (CaptionCalculate of the main window).
    virtual void CaptionCalculate() {}
    virtual void restoreCursor() {}
    // Preview the heat schedule report.
    virtual void previewSchedule() {}
    // On-deck texts of the given heat.
    virtual void LoadOnDeckList(int deckHeat) { Q_UNUSED(deckHeat); }
    virtual void enableMainWindow() {}
    // Switch to the Race page, enable btRunHeat and give it the focus.
    virtual void showRacePage() {}
};
