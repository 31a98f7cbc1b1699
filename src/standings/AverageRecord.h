#pragma once

#include <QString>

// The track record and the lane averages as the screens and reports show them.
struct AverageRecord
{
    double RecordTime = 999.0; // the fastest counted time; 999 when there is none
    QString recordLine;        // "Record - " time "  Car #" car "  " first " " last
    QString laneHeading;       // "Lane / Runs : Avg", or empty when no lane has a result
    QString laneLine;          // "1/24: 3.1234    2/24: 3.2001"
};
