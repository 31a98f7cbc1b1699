#pragma once

#include <QFont>
#include <QString>

// The one typeface of every report: Play, square and wide like the lettering on the timer, or
// DejaVu Sans where Play is not installed. PDFs carry it with them.
class ReportTypeface
{
public:
    static QString family();
    static QFont font(qreal pointSize, bool bold = false);
};
