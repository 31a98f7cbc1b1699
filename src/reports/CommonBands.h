#pragma once

#include "BandReport.h"
#include "ReportCaptions.h"
#include "store/RaceRows.h"

#include <QLocale>
#include <optional>
#include <vector>

// The parts every report shares.
namespace CommonBands {
constexpr qreal kLineHeight = 18;

// Date and time at the left, the set and period caption in the middle (when `setPeriodName`
// is given) and "Page " with the page number at the right. A taller band keeps that line at its
// bottom and leaves the room above it to the report.
ReportBand& addPageFooter(BandReport& report, const QString& bandName, const QString& setPeriodName,
                          const ReportCaptions& captions, qreal height = kLineHeight);
// "Korvex II" at the left, the race name centred on the band and the report's title at the right.
ReportBand& addTitle(BandReport& report, const QString& bandName, const QString& raceNameLabel,
                     const ReportCaptions& captions, const QString& titleLabel, const QString& title);

// Places are stored as text ("3", or "3*" for a tie); plain ones stay numbers in exports.
QVariant placeValue(const QString& place);
// An empty number field prints nothing.
QVariant optionalNumber(const std::optional<int>& value);
// A racer's average to its four shown decimals, halves rounded up from the exact sum; empty
// (nothing printed) for a racer without an average.
QVariant average(const RacerRow& racer);
// The spreadsheet column of each field of a racer's line in the speed and detail reports (the
// detail report's line carries MISC as well).
void setRacerSheetLabels(ReportBand& band, const ReportCaptions& captions);
// Racers by last name, then first name, as people sort names in the locale: letter case aside,
// accented letters where the locale puts them. Racers with the same name keep their order.
void sortByName(std::vector<RacerRow>& racers, const QLocale& locale = QLocale());
} // namespace CommonBands
