#pragma once

#include "ReportCaptions.h"
#include "ReportDocument.h"
#include "store/RaceRows.h"

#include <vector>

// The heats scheduled and not yet run, heat by heat, lane by lane.
class HeatScheduleReport
{
public:
    // "First Last - Misc", or "First Last " when there is no miscellaneous text.
    static QString nameMisc(const RacerRow& racer);
    // Whether the heat's header starts a new page, so a posted sheet holds whole groups of heats.
    static bool startsPage(int heat, int lanesUsedCount);

    // `scheduled`: the racers in heats not yet run, ordered by heat, then lane.
    static ReportDocument build(const std::vector<RacerRow>& scheduled, int lanesUsedCount,
                                const ReportCaptions& captions);
};
