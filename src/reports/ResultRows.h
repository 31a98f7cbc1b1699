#pragma once

#include "store/RaceRows.h"

#include <QRectF>
#include <vector>

// The result rows of the running, competing racers, as the speed and detail reports read them.
class ResultRows
{
public:
    // Result order (RaceOrder::resultBefore); each racer's results stay together in the order
    // they were stored.
    static std::vector<DetailRow> inRaceOrder(std::vector<DetailRow> rows);
    // The racers of rows in race order, once each.
    static std::vector<RacerRow> racers(const std::vector<DetailRow>& rows);
};

// The columns of a racer's line, shared by the speed and detail reports: car, name, the three
// teams, place, average, heats, one line high.
namespace RacerColumns {
constexpr qreal kHeight = 16;
inline const QRectF kCar{0, 0, 45, kHeight}, kName{48, 0, 150, kHeight}, kPlace{406, 0, 40, kHeight},
    kAverage{450, 0, 50, kHeight}, kHeats{504, 0, 36, kHeight};
inline QRectF groupColumn(int k)
{
    return {202 + 68.0 * (k - 1), 0, 64, kHeight};
}
} // namespace RacerColumns
