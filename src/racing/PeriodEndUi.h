#pragma once

#include <QString>

// The screen side of announcing the end of a period or set. The announcement decides what
// happens and in which order; the screen only carries it out. Every step defaults to nothing.
class PeriodEndUi
{
public:
    virtual ~PeriodEndUi() = default;

    // Stop the on-deck rotation (Timer1) and clear lRecord2.
    virtual void stopOnDeck() {}
    // End of a set, before its message: beep, hide Image3, paint the window and the fixed
    // cells of HGResults blue and repaint.
    virtual void beginSetEndDisplay() {}
    // After the end-of-set message: yellow again, Image3 shown, repaint.
    virtual void endSetEndDisplay() {}
    virtual void setHeatCounter(const QString&) {}
    // Switch to the Reports page and focus the speed report button RepSpeed.
    virtual void showReportsPage() {}
};
