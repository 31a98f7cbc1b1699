#pragma once

#include "ReportDocument.h"

#include <QByteArray>

// The report as plain text: one line per line of a band, texts in fixed columns (a name too
// long for its column continues on the next line, under itself), pages separated by a form feed.
class TextExporter
{
public:
    static QByteArray toText(const ReportDocument& document);
    // Points of page width per character column.
    static constexpr qreal kPointsPerColumn = 6.0;
};
