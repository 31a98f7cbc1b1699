#pragma once

#include <QFont>
#include <QString>

// The one typeface of every report.
class ReportTypeface
{
public:
    static QString family();
    static QFont font(qreal pointSize, bool bold = false);
};
