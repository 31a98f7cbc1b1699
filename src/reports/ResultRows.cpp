#include "ResultRows.h"

#include <algorithm>

std::vector<DetailRow> ResultRows::inRaceOrder(std::vector<DetailRow> rows)
{
    // Stable, so the store's order of one racer's results (as stored) survives.
    std::stable_sort(rows.begin(), rows.end(), [](const DetailRow& a, const DetailRow& b) {
        const RacerRow& x = a.racer;
        const RacerRow& y = b.racer;
        if (x.HEATS_RUN != y.HEATS_RUN)
            return x.HEATS_RUN > y.HEATS_RUN;
        if (x.R_AVG != y.R_AVG)
            return x.R_AVG < y.R_AVG;
        if (x.CAR_NUM != y.CAR_NUM)
            return x.CAR_NUM < y.CAR_NUM;
        return x.RecordID < y.RecordID;
    });
    return rows;
}

std::vector<RacerRow> ResultRows::racers(const std::vector<DetailRow>& rows)
{
    std::vector<RacerRow> out;
    for (const DetailRow& row : rows)
        if (out.empty() || out.back().RecordID != row.racer.RecordID)
            out.push_back(row.racer);
    return out;
}
