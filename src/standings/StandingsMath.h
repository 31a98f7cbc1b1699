#pragma once

// The arithmetic every standing shares, in one place so that a rebuild from the raw results
// and the figures kept result by result can never drift apart.
class StandingsMath
{
public:
    // The average after one more result, from the exact sum of the results so far. Racer and
    // team figures are both kept with this step after each accepted result, and the rebuild
    // replays it over the results, so both ways give the same bits whatever the order.
    static double nextAverage(double average, int count, double time);

    // The tie window in seconds for a tie time in milliseconds.
    static double tieWindow(double tieTimeMs) { return tieTimeMs / 1000.0; }

    // True when `later` is more than the window above `earlier`. Equal to the window is a tie.
    static bool beyondWindow(double later, double earlier, double window);
    // a > b in exact decimal terms, as the standings compare.
    static bool exceeds(double a, double b) { return beyondWindow(a, b, 0); }
    // Two times or averages that tie under the window.
    static bool withinWindow(double a, double b, double window);
};
