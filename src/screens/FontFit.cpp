/*
 * Shrinks a font from a proportional first guess, one pixel at a time, to the largest size at
 * which the text's drawn width fits.
 */
#include "FontFit.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <algorithm>

int FontFit::drawnWidth(const QFontMetrics& fm, const QString& text)
{
    return text.isEmpty() ? 0 : std::max(fm.horizontalAdvance(text), fm.boundingRect(text).width());
}

QFont FontFit::shrunk(QFont font, const QString& text, int width, int leastPx)
{
    const int need = drawnWidth(QFontMetrics(font), text);
    if (need <= width)
        return font;
    // A font set in points reports a pixel size of -1, so the size it actually resolves to is used
    // instead.
    const int full = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    const int least = std::min(full, std::max(1, leastPx));
    const auto fits = [&](int px) {
        font.setPixelSize(px);
        return drawnWidth(QFontMetrics(font), text) <= width;
    };
    // Start where the width says the type should be, then step to the largest size that fits.
    int px = std::clamp(full * width / std::max(1, need), least, full);
    while (px > least && !fits(px))
        --px;
    while (px < full && fits(px + 1))
        ++px;
    font.setPixelSize(px);
    return font;
}
