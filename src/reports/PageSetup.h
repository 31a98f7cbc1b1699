#pragma once

#include <QMarginsF>
#include <QSizeF>

// Every report: US Letter, portrait but for the certificates, one column, in points.
namespace PageSetup {
constexpr qreal kPointsPerInch = 72.0;
inline QSizeF pageSize()
{
    return {8.5 * kPointsPerInch, 11 * kPointsPerInch};
}
inline QSizeF landscapePageSize()
{
    return pageSize().transposed();
}
// The bottom margin is larger so the footer clears the printer's paper grip.
inline QMarginsF margins()
{
    return {0.5 * kPointsPerInch, 0.5 * kPointsPerInch, 0.5 * kPointsPerInch, 0.7 * kPointsPerInch};
}
inline qreal printableWidth()
{
    return pageSize().width() - margins().left() - margins().right();
}
} // namespace PageSetup
