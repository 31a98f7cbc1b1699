#pragma once

#include "ReportCaptions.h"
#include "ReportDocument.h"
#include "standings/AverageRecord.h"
#include "store/RaceRows.h"

#include <QLocale>
#include <vector>

// The race result with every heat: per racer a header with the racer's figures, then the lanes
// and times six to a line; the record and the lane averages at the end.
class DetailReport
{
public:
    static constexpr int kEntriesPerLine = 6;

    // "Lane-Time   " then, for each result, lane " - " time and eight blanks.
    static QStringList laneTimeLines(const std::vector<HeatRow>& heats, const QLocale& locale);

    // `rows`: the results of the running, competing racers (RaceStore::detail()), any order;
    // `record`: the record and lane averages as the standings give them.
    static ReportDocument build(const std::vector<DetailRow>& rows, const AverageRecord& record,
                                const ReportCaptions& captions);
};
