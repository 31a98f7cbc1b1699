#pragma once

#include "reports/PrinterStyle.h"
#include "reports/ReportCaptions.h"
#include "reports/ReportDocument.h"

#include <QDateTime>
#include <QLocale>
#include <QStringList>
#include <vector>

// Reading laid-out reports in tests: the captions of a made-up race and the texts of bands.

inline ReportCaptions testCaptions(PrinterStyle style = PrinterStyle::Fast)
{
    ReportCaptions c;
    c.raceName = "Spring";
    c.QRLSetPeriod = "Set 1  Period 2";
    c.categoryNames = {"Den", "Pack", "Rank"};
    c.printedAt = QDateTime(QDate(2024, 3, 9), QTime(14, 5));
    c.printerStyle = style;
    return c;
}

inline std::vector<const PrintedBand*> bandsNamed(const ReportDocument& doc, const QString& name)
{
    std::vector<const PrintedBand*> out;
    for (const ReportPage& page : doc.pages)
        for (const PrintedBand& b : page.bands)
            if (b.name == name)
                out.push_back(&b);
    return out;
}

// The text of one part of every band of that name, in print order ("" where it is missing).
inline QStringList partTexts(const ReportDocument& doc, const QString& band, const QString& part)
{
    QStringList out;
    for (const PrintedBand* b : bandsNamed(doc, band))
        out << (b->item(part) ? b->item(part)->text : QString());
    return out;
}

// A figure with four decimals as the system locale shows it.
inline QString fixed4(double v)
{
    QLocale l = QLocale::system();
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l.toString(v, 'f', 4);
}
