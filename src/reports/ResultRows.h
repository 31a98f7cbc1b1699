#pragma once

#include "store/RaceRows.h"

#include <vector>

// The result rows of the running, competing racers, as the speed and detail reports read them.
class ResultRows
{
public:
    // Race order: most heats first, then the lowest average, then the car number; each racer's
    // results stay together in the order they were stored.
    static std::vector<DetailRow> inRaceOrder(std::vector<DetailRow> rows);
    // The racers of rows in race order, once each.
    static std::vector<RacerRow> racers(const std::vector<DetailRow>& rows);
};
