#pragma once

#include <QString>
#include <optional>

// The track record and the lane averages as the screens and reports show them.
struct AverageRecord
{
    // The fastest counted time in ten-thousandths of a second; empty while there is none.
    std::optional<qint64> RecordTime;
    QString recordLine;  // "Record - " time "  Car #" car "  " first " " last
    QString laneHeading; // "Lane / Runs : Avg", or empty when no lane has a result
    QString laneLine;    // "1/24: 3.1234    2/24: 3.2001"
};
