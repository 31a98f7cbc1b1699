#pragma once

#include <QFont>
#include <QString>

class QFontMetrics;

// Type set smaller until a text fits its place: the audience display, the race page's bottom line
// and the QR code's address all shrink a text the same way before anything is cut.
class FontFit
{
public:
    // The width a text takes when drawn: its advance, or its ink where a glyph reaches further.
    static int drawnWidth(const QFontMetrics& fm, const QString& text);
    // `font` at the largest pixel size, from its own down to `leastPx`, at which `text` fits
    // `width` as drawn; at `leastPx` when none does.
    static QFont shrunk(QFont font, const QString& text, int width, int leastPx);
};
