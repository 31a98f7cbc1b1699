/*
 * Builds the awards sheet as a banded report: a title, a provisional warning when the result has
 * one, a column header, one detail line per award and a page footer, then lays it out at once.
 * Header captions and detail fields share the same column rectangles, so the columns line up.
 * Every detail field reads its award through the record index of the print context. The lambdas
 * hold the award list by reference, so run() has to happen here, while the result is alive.
 */
#include "AwardsReport.h"

#include "BandReport.h"
#include "CommonBands.h"
#include "PageSetup.h"
#include "standings/ExactAverage.h"

namespace {

// Line height of the header and detail bands, and the point size of all their fields.
constexpr qreal kLine = 16;
constexpr qreal kPoints = 10;

// Columns run left to right with a four-unit gap between them and end at 540. The header and the
// detail line use the same rectangles.
const QRectF kTitleColumn{0, 0, 150, kLine}, kPlace{154, 0, 40, kLine}, kCar{198, 0, 45, kLine},
    kName{247, 0, 160, kLine}, kTeam{411, 0, 64, kLine}, kAverage{479, 0, 61, kLine};

// Sets the size field by field, looking each one up by name, so it has to run after the band's
// last field is added.
void setPoints(ReportBand& band, qreal points)
{
    for (const ReportField& f : band.fields())
        band.field(f.name).pointSize = points;
}

} // namespace

ReportDocument AwardsReport::build(const Awards::Result& result, const ReportCaptions& captions)
{
    const qreal width = PageSetup::printableWidth();
    const PrinterStyle style = captions.printerStyle;
    const QList<Award>& awards = result.awards;

    BandReport report(kTitle);
    report.setRecordCount(int(awards.size()));
    const auto award = [&awards](const PrintContext& c) -> const Award& { return awards[c.record]; };

    // The warning belongs on the first lines, above any award.
    const QString provisional = result.provisionalText();
    CommonBands::addTitle(report, "AwardsTitle", "lRaceName6", captions, "AwardsTitleLabel", kTitle);
    // An empty text means no warning band at all, and the header then follows the title directly.
    if (!provisional.isEmpty()) {
        ReportBand& warning = report.addBand("AwardsProvisional", BandKind::Title, 24);
        ReportField& line =
            warning.addCaption("lProvisional", {0, 0, width, 20}, provisional, Qt::AlignHCenter);
        line.bold = true;
        line.pointSize = 14;
    }

    ReportBand& header = report.addBand("AwardsHeader", BandKind::ColumnHeader, kLine);
    header.setColor(style.headerColor());
    header.addCaption("AwardLabel", kTitleColumn, "Award");
    header.addCaption("PlaceLabel", kPlace, "Place", Qt::AlignHCenter);
    header.addCaption("CarLabel", kCar, "Car #", Qt::AlignHCenter);
    header.addCaption("NameLabel", kName, "Name");
    header.addCaption("TeamLabel", kTeam, "Team", Qt::AlignHCenter);
    header.addCaption("AverageLabel", kAverage, "Average", Qt::AlignRight);
    setPoints(header, kPoints);

    ReportBand& line = report.addBand("AwardsDetail", BandKind::Detail, kLine);
    line.setColor(style.groupColor());
    line.addData("AwardTitle", kTitleColumn,
                 [award](const PrintContext& c) { return QVariant(award(c).title); });
    line.addData(
        "AwardPlace", kPlace, [award](const PrintContext& c) { return QVariant(award(c).placeText); },
        Qt::AlignHCenter);
    line.addData(
        "CAR_NUM", kCar,
        [award](const PrintContext& c) {
            // An award not given to a racer leaves car and name blank.
            return award(c).isForRacer() ? CommonBands::optionalNumber(award(c).racer.CAR_NUM)
                                         : QVariant(QString());
        },
        Qt::AlignHCenter);
    line.addData("Name", kName, [award](const PrintContext& c) {
        return award(c).isForRacer() ? QVariant(award(c).winnerName()) : QVariant(QString());
    });
    line.addData(
        "Team", kTeam, [award](const PrintContext& c) { return QVariant(award(c).team); }, Qt::AlignHCenter);
    line.addData(
            "Average", kAverage,
            [award](const PrintContext& c) {
                const Award& a = award(c);
                // An award with no heats shows no average. When the value is a double, the mask
                // gives it four decimals at layout.
                return a.heats > 0 ? QVariant(ExactAverage::shown(a.average, a.heats)) : QVariant(QString());
            },
            Qt::AlignRight)
        .mask = "#0.0000";
    setPoints(line, kPoints);
    // Each detail field gets the caption of its column as its sheet label, which is carried onto
    // every laid-out item.
    for (const auto& [part, label] :
         std::initializer_list<std::pair<QString, QString>>{{"AwardTitle", "Award"},
                                                            {"AwardPlace", "Place"},
                                                            {"CAR_NUM", "Car #"},
                                                            {"Name", "Name"},
                                                            {"Team", "Team"},
                                                            {"Average", "Average"}})
        line.field(part).sheetLabel = label;
    // Shaded as the speed report's lines: starting grey, so the first award prints white.
    line.setBeforePrint(
        [style](ReportBand& band, const PrintContext&) { band.setColor(style.shade(band.color())); });

    CommonBands::addPageFooter(report, "AwardsFooter", "QRLSetPeriod6", captions);
    return report.run();
}
