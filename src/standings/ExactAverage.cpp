#include "ExactAverage.h"

#include <algorithm>
#include <cmath>

namespace ExactAverage {

qint64 toTenThousandths(double seconds)
{
    return std::llround(seconds * 10000.0);
}

double toSeconds(qint64 tenThousandths)
{
    return static_cast<double>(tenThousandths) / 10000.0;
}

double average(qint64 sumTenThousandths, int heatsRun)
{
    if (heatsRun < 1)
        return 0.0;
    // Both operands are exact doubles, so the quotient is rounded exactly once.
    return static_cast<double>(sumTenThousandths) / (10000.0 * heatsRun);
}

qint64 sumOf(double average, int heatsRun)
{
    if (heatsRun < 1)
        return 0;
    // The product is within a few ulps of the integer sum, far below one half.
    return std::llround(average * (10000.0 * heatsRun));
}

double withHeat(double average, int heatsRun, qint64 timeTenThousandths)
{
    const int n = std::max(heatsRun, 0);
    return ExactAverage::average(sumOf(average, n) + timeTenThousandths, n + 1);
}

double shown(double average, int heatsRun)
{
    const qint64 n = std::max(heatsRun, 1);
    const qint64 sum = sumOf(average, int(n));
    // sum / n ten-thousandths, halves away from zero.
    const qint64 q = sum >= 0 ? (2 * sum + n) / (2 * n) : -((-2 * sum + n) / (2 * n));
    return toSeconds(q);
}

} // namespace ExactAverage
