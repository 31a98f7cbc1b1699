#include "ReportTypeface.h"

QString ReportTypeface::family()
{
    return QStringLiteral("DejaVu Sans");
}

QFont ReportTypeface::font(qreal pointSize, bool bold)
{
    QFont f(family());
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    // Exact positions matter more than hinting on paper and in the PDF.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}
