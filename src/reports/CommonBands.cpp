#include "CommonBands.h"

#include "PageSetup.h"

ReportBand& CommonBands::addPageFooter(BandReport& report, const QString& bandName,
                                       const QString& setPeriodName, const ReportCaptions& captions,
                                       qreal height)
{
    const qreal width = PageSetup::printableWidth();
    ReportBand& band = report.addBand(bandName, BandKind::PageFooter, height);
    const qreal y = height - kLineHeight;
    const QDateTime at = captions.printedAt.isValid() ? captions.printedAt : QDateTime::currentDateTime();
    band.addCaption(bandName + "DateTime", {0, y, 200, kLineHeight},
                    QLocale::system().toString(at, QLocale::ShortFormat));
    if (!setPeriodName.isEmpty())
        band.addCaption(setPeriodName, {width / 2 - 100, y, 200, kLineHeight}, captions.QRLSetPeriod,
                        Qt::AlignHCenter);
    band.addData(
        bandName + "Page", {width - 120, y, 120, kLineHeight},
        [](const PrintContext& c) { return QVariant("Page " + QString::number(c.page)); }, Qt::AlignRight);
    return band;
}

ReportBand& CommonBands::addTitle(BandReport& report, const QString& bandName, const QString& raceNameLabel,
                                  const ReportCaptions& captions, const QString& titleLabel,
                                  const QString& title)
{
    const qreal width = PageSetup::printableWidth();
    ReportBand& band = report.addBand(bandName, BandKind::Title, 30);
    band.addCaption("Korvex", {0, 0, 150, kLineHeight}, "Korvex II");
    band.addCaption(raceNameLabel, {154, 0, width - 2 * 154, kLineHeight}, captions.raceName,
                    Qt::AlignHCenter);
    band.addCaption(titleLabel, {width - 150, 0, 150, kLineHeight}, title, Qt::AlignRight);
    return band;
}

QVariant CommonBands::placeValue(const QString& place)
{
    bool ok = false;
    const int n = place.toInt(&ok);
    return ok ? QVariant(n) : QVariant(place);
}

QVariant CommonBands::optionalNumber(const std::optional<int>& value)
{
    return value ? QVariant(*value) : QVariant(QString());
}
