#pragma once

#include <QtGlobal>

// Times are whole ten-thousandths of a second (end times whole seconds), so a sum of them is
// exact. Every average is made from such a sum with one division, here and nowhere else:
// whether built up heat by heat or rebuilt from the stored results, equal totals over equal
// counts give the same double, bit for bit.
namespace ExactAverage {

// A stored time (seconds) back to whole ten-thousandths.
qint64 toTenThousandths(double seconds);
// Whole ten-thousandths as the seconds that are stored.
double toSeconds(qint64 tenThousandths);

// sum / (10000 × heatsRun) rounded once; 0 when heatsRun < 1.
double average(qint64 sumTenThousandths, int heatsRun);
// The exact sum behind an average made by average().
qint64 sumOf(double average, int heatsRun);
// The average after one more heat of the given time.
double withHeat(double average, int heatsRun, qint64 timeTenThousandths);
// The average to four decimals as a person works it out from the sum: exactly halfway rounds up
// (4.23865 -> 4.2387), whatever side of it the binary number falls.
double shown(double average, int heatsRun);

} // namespace ExactAverage
