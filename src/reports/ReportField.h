#pragma once

#include "PrintContext.h"

#include <QColor>
#include <QRectF>
#include <QString>
#include <QVariant>
#include <functional>

// A part of a band: a fixed caption, or a value taken from the current record.
struct ReportField
{
    QString name;
    QRectF rect; // within the band, points
    QString caption;
    std::function<QVariant(const PrintContext&)> data; // unset for a caption
    // A number mask such as "#0.0000": the count of digits after the point is what is shown.
    QString mask;
    Qt::Alignment alignment = Qt::AlignLeft;
    qreal pointSize = 12;
    bool bold = false;
    QColor color = Qt::black;
    // A disabled part prints nothing.
    bool enabled = true;
    // A text too wide for its place is first set smaller, down to this size; what still does not
    // fit takes a second line where `wrap` allows it, and is cut short with "…" otherwise.
    qreal minPointSize = 7;
    bool wrap = false;
    // The spreadsheet column this part's values go in, under this label; parts without one
    // (captions, page numbers) stay out of the table.
    QString sheetLabel;
    // A rule prints no text: its place is filled with its colour (a line to sign on, a frame).
    bool rule = false;
};
