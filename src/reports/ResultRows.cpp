/*
 * Sorts detail rows into result order and reduces them to one racer each; racers() depends on that
 * order.
 */
#include "ResultRows.h"

#include "store/RaceOrder.h"

#include <algorithm>

std::vector<DetailRow> ResultRows::inRaceOrder(std::vector<DetailRow> rows)
{
    // Stable, so the store's order of one racer's results (as stored) survives.
    std::stable_sort(rows.begin(), rows.end(), [](const DetailRow& a, const DetailRow& b) {
        return RaceOrder::resultBefore(a.racer, b.racer);
    });
    return rows;
}

std::vector<RacerRow> ResultRows::racers(const std::vector<DetailRow>& rows)
{
    std::vector<RacerRow> out;
    // Only adjacent rows are merged, by RecordID, so the input must keep each racer's rows
    // together, as inRaceOrder does.
    for (const DetailRow& row : rows)
        if (out.empty() || out.back().RecordID != row.racer.RecordID)
            out.push_back(row.racer);
    return out;
}
