#pragma once

#include "BandReport.h"
#include "ReportCaptions.h"

// The parts every report shares.
namespace CommonBands {
constexpr qreal kLineHeight = 18;

// Date and time at the left, the set and period caption in the middle (when `setPeriodName`
// is given) and "Page " with the page number at the right.
ReportBand& addPageFooter(BandReport& report, const QString& bandName, const QString& setPeriodName,
                          const ReportCaptions& captions);
} // namespace CommonBands
