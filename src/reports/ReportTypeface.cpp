#include "ReportTypeface.h"

#include <QFontDatabase>

QString ReportTypeface::family()
{
    static const QString chosen =
        QFontDatabase::hasFamily("Play") ? QStringLiteral("Play") : QStringLiteral("DejaVu Sans");
    return chosen;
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
