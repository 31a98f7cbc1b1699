#pragma once

#include <QColor>
#include <QString>

// Fast printers get coloured headers and grey-banded rows; slow ones print plain white.
class PrinterStyle
{
public:
    enum Style { Slow = 0, Fast = 1 };

    PrinterStyle(Style style = Fast) : m_style(style) {}
    // The letter stored with the race's settings: "F" or "S". Anything else reads as fast.
    static PrinterStyle fromSettingsLetter(QChar letter);
    QChar settingsLetter() const { return m_style == Fast ? 'F' : 'S'; }

    Style style() const { return m_style; }
    bool isFast() const { return m_style == Fast; }
    // The other style, as one click on the printer button gives.
    PrinterStyle toggled() const { return PrinterStyle(m_style == Fast ? Slow : Fast); }
    // The caption of BtPrinter.
    QString caption() const;
    static PrinterStyle fromCaption(const QString& caption);

    // Header bands (column headers, group headers): yellow when fast.
    QColor headerColor() const;
    // The team group band: light grey when fast.
    QColor groupColor() const;
    // The teamwork award text: blue when fast, black when slow.
    QColor teamworkColor() const;

    // The colour a shaded row prints in, given the colour its band had: white and light grey
    // alternate; slow printers get white.
    QColor shade(const QColor& current) const;

    static QColor lightGrey();
    static QColor yellow();

    bool operator==(const PrinterStyle& other) const = default;

private:
    Style m_style;
};
