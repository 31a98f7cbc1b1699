#pragma once

// The screen side of announcing the end of a period or set. The announcement decides what
// happens and in which order; the screen only carries it out. Every step defaults to nothing.
class PeriodEndUi
{
public:
    virtual ~PeriodEndUi() = default;

    // Stop the on-deck rotation and clear the record line.
    virtual void stopOnDeck() {}
    // End of a set, before its message: beep, hide the picture, paint the window and the fixed
    // cells of the results grid blue and repaint.
    virtual void beginSetEndDisplay() {}
    // After the end-of-set message: yellow again, the picture shown, repaint.
    virtual void endSetEndDisplay() {}
    // The heat counter shows that no heat of the period is left.
    virtual void showPeriodOver() {}
    // Switch to the Reports page, the speed report button in focus.
    virtual void showReportsPage() {}
};
