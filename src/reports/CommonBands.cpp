/*
 * Helpers that each report's build uses to add the shared title and footer bands to a BandReport,
 * and to turn racer data into field values. The band adders lay their fields across
 * PageSetup::printableWidth and return the band, so callers can add more to it. The value helpers
 * return an empty-string QVariant wherever nothing should print. sortByName orders racers with the
 * locale's collator.
 */
#include "CommonBands.h"

#include "PageSetup.h"
#include "standings/ExactAverage.h"
#include "standings/NameOrder.h"

#include <algorithm>

ReportBand& CommonBands::addPageFooter(BandReport& report, const QString& bandName,
                                       const QString& setPeriodName, const ReportCaptions& captions,
                                       qreal height)
{
    const qreal width = PageSetup::printableWidth();
    ReportBand& band = report.addBand(bandName, BandKind::PageFooter, height);
    // The footer line sits at the band's bottom, e.g. a height of 54 puts it at y 36 and leaves
    // 0–36 to the caller. The date and time come from printedAt, or from the current time when
    // printedAt is invalid, in the system's short format.
    const qreal y = height - kLineHeight;
    const QDateTime at = captions.printedAt.isValid() ? captions.printedAt : QDateTime::currentDateTime();
    band.addCaption(bandName + "DateTime", {0, y, 200, kLineHeight},
                    QLocale::system().toString(at, QLocale::ShortFormat));
    // setPeriodName doubles as the field's name. Its 200-point box is centred on the printable
    // width. An empty name means no middle caption.
    if (!setPeriodName.isEmpty())
        band.addCaption(setPeriodName, {width / 2 - 100, y, 200, kLineHeight}, captions.QRLSetPeriod,
                        Qt::AlignHCenter);
    // The page number is a data field rather than a caption because c.page is known only while
    // pages are laid out.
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
    // The side captions are 150 wide. The centre caption starts at 154 and is 308 narrower than
    // the page, leaving a 4-point gap on each side.
    ReportBand& band = report.addBand(bandName, BandKind::Title, 30);
    band.addCaption("Korvex", {0, 0, 150, kLineHeight}, "Korvex II");
    band.addCaption(raceNameLabel, {154, 0, width - 2 * 154, kLineHeight}, captions.raceName,
                    Qt::AlignHCenter);
    band.addCaption(titleLabel, {width - 150, 0, 150, kLineHeight}, title, Qt::AlignRight);
    return band;
}

QVariant CommonBands::placeValue(const QString& place)
{
    // "3" becomes the integer 3. "3*" fails toInt and stays the text "3*".
    bool ok = false;
    const int n = place.toInt(&ok);
    return ok ? QVariant(n) : QVariant(place);
}

QVariant CommonBands::optionalNumber(const std::optional<int>& value)
{
    return value ? QVariant(*value) : QVariant(QString());
}

void CommonBands::setRacerSheetLabels(ReportBand& band, const ReportCaptions& captions)
{
    // A label is set only for fields present on the band, looked up again by name. A band without
    // MISC, for example, gets no Misc label.
    const std::pair<QString, QString> labels[] = {{"CAR_NUM", "Car #"},
                                                  {"Name", "Name"},
                                                  {"MISC", "Misc"},
                                                  {"GROUP1", captions.categoryNames[0]},
                                                  {"GROUP2", captions.categoryNames[1]},
                                                  {"GROUP3", captions.categoryNames[2]},
                                                  {"PLACE", "Place"},
                                                  {"R_AVG", "Average"},
                                                  {"HEATS_RUN", "Heats"}};
    for (const auto& [part, label] : labels)
        for (const ReportField& f : band.fields())
            if (f.name == part)
                band.field(part).sheetLabel = label;
}

QVariant CommonBands::average(const RacerRow& racer)
{
    // An average of zero means none. Otherwise ExactAverage works out the shown value from the
    // average and the heats run.
    if (racer.R_AVG == 0)
        return QVariant(QString());
    return QVariant(ExactAverage::shown(racer.R_AVG, racer.HEATS_RUN));
}

void CommonBands::sortByName(std::vector<RacerRow>& racers, const QLocale& locale)
{
    const QCollator collator = NameOrder::collator(locale);
    // Last names decide first, and first names only when last names compare equal. stable_sort
    // keeps the input order of racers whose names are both equal.
    std::stable_sort(racers.begin(), racers.end(), [&collator](const RacerRow& a, const RacerRow& b) {
        if (const int last = collator.compare(a.LAST, b.LAST); last != 0)
            return last < 0;
        return collator.compare(a.FIRST, b.FIRST) < 0;
    });
}
