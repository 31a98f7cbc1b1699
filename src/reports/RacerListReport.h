#pragma once

#include "ReportCaptions.h"
#include "ReportDocument.h"
#include "store/RaceRows.h"

#include <vector>

// Every racer of the race, running or not, one line each, in the order the rows come in.
class RacerListReport
{
public:
    // The words after "Racers by " in the title: "Car Number" or "Racer Name".
    static QString QRLTitle(RacerListOrder order);

    static ReportDocument build(const std::vector<RacerRow>& racers, RacerListOrder order,
                                const ReportCaptions& captions);
};
