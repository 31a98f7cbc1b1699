#pragma once

#include <QFont>
#include <QRectF>
#include <QString>

struct ReportItem;

// Texts measured as they print, in points, and made to fit their places.
namespace TextFit {

qreal width(const QFont& font, const QString& line);
// One line's height, and the step from one line to the next.
qreal height(const QFont& font);
qreal lineSpacing(const QFont& font);

// Where the item's text lies on the page: its widest line placed by the item's alignment, its
// lines one under the other, centred on the item's place unless aligned to its top or bottom.
QRectF box(const ReportItem& item);

// Makes the item's text lie inside its place: set smaller down to `minPointSize`, then, where
// `wrap` allows, broken into two lines (at " - " when that serves as well as the best break),
// and, when even that is too wide, cut short with "…".
void fit(ReportItem& item, qreal minPointSize, bool wrap);

} // namespace TextFit
