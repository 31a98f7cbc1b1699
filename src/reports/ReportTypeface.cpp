#include "ReportTypeface.h"

#include <QFontDatabase>
#include <QGuiApplication>

namespace {
const QString kPlay = QStringLiteral("Play");
const QString kFallback = QStringLiteral("DejaVu Sans");
} // namespace

QString ReportTypeface::family()
{
    // Reports are laid out without a GUI application too (tests, the layout alone); only one
    // with a font database can say which family is installed.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return kPlay;
    return QFontDatabase::hasFamily(kPlay) ? kPlay : kFallback;
}

QFont ReportTypeface::font(qreal pointSize, bool bold)
{
    QFont f;
    // The first of these that is installed is used when the text is painted.
    f.setFamilies({kPlay, kFallback});
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    // Exact positions matter more than hinting on paper and in the PDF.
    f.setHintingPreference(QFont::PreferNoHinting);
    // No ligatures: a PDF reader would copy "ff" in "Difference" as one unknown glyph.
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}
