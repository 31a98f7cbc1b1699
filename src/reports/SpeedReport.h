#pragma once

#include "ReportCaptions.h"
#include "ReportDocument.h"
#include "store/RaceRows.h"

#include <vector>

// The race result in one line per running, competing racer, with the spread from the first
// racer to the last finisher in the footer.
class SpeedReport
{
public:
    static constexpr const char* kDiffCaption = "First to Last Time Difference = ";

    // The last racer's average less the first's, passing over the racers at the end whose every
    // heat was a non-finish (an average of exactly the end time). `racers` in race order.
    static double firstToLast(const std::vector<RacerRow>& racers, int EndTime);

    // `rows`: the results of the running, competing racers (RaceStore::detail()), any order.
    static ReportDocument build(const std::vector<DetailRow>& rows, int EndTime,
                                const ReportCaptions& captions);
};
