#pragma once

// What the program shows while a long operation runs: the wait cursor, the main window closed
// to input and the progress bar. The main window implements it; the core only asks for it,
// always through a BusyGuard.
class BusyIndicator
{
public:
    virtual ~BusyIndicator() = default;

    // Nested calls are counted: the cursor and the window come back with the last end.
    virtual void beginBusy(bool cursor, bool window) = 0;
    virtual void endBusy(bool cursor, bool window) = 0;

    virtual void progressStart(int maximum) = 0;
    virtual void progressAdvance(int steps) = 0;
    virtual void progressHide() = 0;
};
