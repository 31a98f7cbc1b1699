#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <QVariant>

// One thing printed on a page, positioned in points from the page's top-left corner.
struct ReportItem
{
    enum class Kind { Text, Fill };

    Kind kind = Kind::Text;
    QRectF rect;
    // For a fill, the colour of the rectangle; for text, the colour of the letters.
    QColor color = Qt::black;

    // Text only.
    QString name; // the band part that printed it
    QString text;
    // The value behind the text, a number where the text shows one, so exports can keep it a number.
    QVariant value;
    QString numberFormat; // the mask the number was shown with, e.g. "#0.0000"
    QFont font;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    // Position of the part among its band's parts, left to right.
    int column = 0;
    // The width of a one-line text as laid out, in points; below 0 when not measured (then the
    // renderer places the text itself).
    qreal advance = -1;
    // The spreadsheet column the value goes in (empty: not part of the table), and its heading.
    QString sheetLabel;

    bool isText() const { return kind == Kind::Text; }
    bool isNumber() const
    {
        const auto type = value.typeId();
        return type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::Double;
    }
};
