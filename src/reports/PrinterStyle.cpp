/*
 * Turns the letter stored with a race's settings, or the printer button's caption, into a printer
 * style and back, and picks the colours each style prints bands and award text in. Fast gives
 * yellow headers, grey group bands and rows that alternate white and grey; slow keeps every band
 * white and the text black.
 */
#include "PrinterStyle.h"

PrinterStyle PrinterStyle::fromSettingsLetter(QChar letter)
{
    // Only 'S' or 's' gives slow; any other letter, a null character included, reads as fast.
    return PrinterStyle(letter.toUpper() == 'S' ? Slow : Fast);
}

QString PrinterStyle::caption() const
{
    return m_style == Fast ? QStringLiteral("Fast Printer") : QStringLiteral("Slow Printer");
}

PrinterStyle PrinterStyle::fromCaption(const QString& caption)
{
    // Only the exact slow caption gives slow, so an empty or unknown caption reads as fast, as an
    // unknown settings letter does.
    return PrinterStyle(caption == QLatin1String("Slow Printer") ? Slow : Fast);
}

QColor PrinterStyle::headerColor() const
{
    return isFast() ? yellow() : QColor(Qt::white);
}

QColor PrinterStyle::groupColor() const
{
    return isFast() ? lightGrey() : QColor(Qt::white);
}

QColor PrinterStyle::teamworkColor() const
{
    return isFast() ? QColor(Qt::blue) : QColor(Qt::black);
}

QColor PrinterStyle::shade(const QColor& current) const
{
    if (!isFast())
        return Qt::white;
    // White gives light grey and any other colour, yellow included, gives white, so calling this
    // once per row alternates the two.
    return current == QColor(Qt::white) ? lightGrey() : QColor(Qt::white);
}

QColor PrinterStyle::lightGrey()
{
    // Light enough that black text stays crisp on a cheap printer.
    return QColor(0xE3, 0xE3, 0xE3);
}

QColor PrinterStyle::yellow()
{
    return QColor(Qt::yellow);
}
