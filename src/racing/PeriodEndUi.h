#pragma once

// The screen side of announcing the end of a period or set. The announcement decides what
// happens and in which order; the screen only carries it out. Every step defaults to nothing.
class PeriodEndUi
{
public:
    virtual ~PeriodEndUi() = default;

    // No heat is on deck any more, and no record line is shown.
    virtual void stopOnDeck() {}
    // A set has ended: marked before its message and put back after it.
    virtual void beginSetEndDisplay() {}
    virtual void endSetEndDisplay() {}
    // No heat of the period is left.
    virtual void showPeriodOver() {}
    // The reports are offered, the speed report first.
    virtual void showReportsPage() {}
};
