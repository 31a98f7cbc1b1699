#include "StandingsMath.h"

#include "ExactAverage.h"

#include <algorithm>

namespace {

// Times are whole tenths of a millisecond and averages are means of at most a few dozen of
// them, so two different true differences lie at least ~1e-7 s apart; binary rounding error is
// below 1e-14 s. A margin between the two makes the comparison the exact decimal one.
constexpr double kExactMargin = 1e-9;

} // namespace

double StandingsMath::nextAverage(double average, int count, double time)
{
    return ExactAverage::withHeat(average, count, ExactAverage::toTenThousandths(time));
}

bool StandingsMath::beyondWindow(double later, double earlier, double window)
{
    return (later - earlier) - window > kExactMargin;
}

bool StandingsMath::withinWindow(double a, double b, double window)
{
    return !beyondWindow(std::max(a, b), std::min(a, b), window);
}
