#pragma once

#include "ReportCaptions.h"
#include "ReportDocument.h"
#include "standings/Awards.h"

// Every award of the race on one sheet: the award, the place, the car, the name, the team and
// the average, with a warning at the top while racers are still behind.
class AwardsReport
{
public:
    static constexpr const char* kTitle = "Awards";

    static ReportDocument build(const Awards::Result& awards, const ReportCaptions& captions);
};
