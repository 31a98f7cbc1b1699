#include "CommonBands.h"

#include "PageSetup.h"

ReportBand& CommonBands::addPageFooter(BandReport& report, const QString& bandName,
                                       const QString& setPeriodName, const ReportCaptions& captions)
{
    const qreal width = PageSetup::printableWidth();
    ReportBand& band = report.addBand(bandName, BandKind::PageFooter, kLineHeight);
    const QDateTime at = captions.printedAt.isValid() ? captions.printedAt : QDateTime::currentDateTime();
    band.addCaption(bandName + "DateTime", {0, 0, 200, kLineHeight},
                    QLocale::system().toString(at, QLocale::ShortFormat));
    if (!setPeriodName.isEmpty())
        band.addCaption(setPeriodName, {width / 2 - 100, 0, 200, kLineHeight}, captions.QRLSetPeriod,
                        Qt::AlignHCenter);
    band.addData(
        bandName + "Page", {width - 120, 0, 120, kLineHeight},
        [](const PrintContext& c) { return QVariant("Page " + QString::number(c.page)); }, Qt::AlignRight);
    return band;
}
