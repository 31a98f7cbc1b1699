#pragma once

class BusyIndicator;

// The one way to show that an operation is busy: the wait cursor (and, when asked, the window
// closed to input) from construction until restore() or destruction, however the operation
// ends, an error included. A progress bar started under the guard is hidden with it.
// Without an indicator (tests, start-up before the window) it does nothing.
class BusyGuard
{
public:
    enum class Scope {
        Cursor,
        CursorAndWindow,
        Window // while the operator must still answer questions with the normal cursor
    };

    explicit BusyGuard(BusyIndicator* indicator, Scope scope = Scope::Cursor);
    ~BusyGuard();
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

    void progressStart(int maximum);
    void progressAdvance(int steps);
    // Moves the bar to a position counted from its start.
    void progressTo(int position);
    void progressHide();
    // Puts everything back early, before a message the operator must answer.
    void restore();

private:
    BusyIndicator* m_indicator;
    bool m_cursor;
    bool m_window;
    int m_position = 0;
    bool m_shown = true;
    bool m_progress = false;
};
