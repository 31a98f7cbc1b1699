/*
 * Builds the certificates as a banded report whose only band is a Detail band as tall as the
 * landscape page's printable area, so each award is printed on a page of its own. build sets the
 * record count to the number of awards, and each field's data lambda finds its award through the
 * print context's record index. awardLine, carLine and timeLine turn an award into text, returning
 * empty text where a team award or a zero heat count leaves nothing to show. Fixed captions, the
 * date and signature rules and a double frame are added before run lays out the pages.
 */
#include "CertificatesReport.h"

#include "BandReport.h"
#include "PageSetup.h"
#include "standings/ExactAverage.h"

#include <QLocale>

namespace {

// The average as every report shows it: four decimals, halves rounded up from the exact sum.
QString averageText(const Award& award)
{
    // The system locale picks the decimal sign, not a locale set on the report. Group separators
    // are dropped so that a long value prints as one unbroken number.
    QLocale locale = QLocale::system();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(ExactAverage::shown(award.average, award.heats), 'f', 4);
}

} // namespace

QString CertificatesReport::awardLine(const Award& award)
{
    // A team award (no single racer) reads "<title> Award". A racer's award leads with the place,
    // e.g. placeText "1st" and title "Overall" give "1st Place — Overall".
    if (!award.isForRacer())
        return award.title + " Award";
    return award.placeText + " Place \u2014 " + award.title;
}

QString CertificatesReport::carLine(const Award& award)
{
    if (!award.isForRacer())
        return {};
    // A car without a number still yields "Car #". MISC is added after three blanks only when it
    // has non-blank text, e.g. 12 and " Blue Lightning " give "Car #12   Blue Lightning".
    QString line = "Car #" + (award.racer.CAR_NUM ? QString::number(*award.racer.CAR_NUM) : QString());
    if (!award.racer.MISC.trimmed().isEmpty())
        line += "   " + award.racer.MISC.trimmed();
    return line;
}

QString CertificatesReport::timeLine(const Award& award)
{
    // Zero or negative heats leave the line empty before any average is formatted. Team awards
    // speak of runs. Racer awards use "heat" only for exactly 1, e.g. 5 heats give "… over 5
    // heats".
    if (award.heats <= 0)
        return {};
    if (!award.isForRacer())
        return QString("Team average %1 seconds over %2 runs").arg(averageText(award)).arg(award.heats);
    return QString("Average time %1 seconds over %2 %3")
        .arg(averageText(award))
        .arg(award.heats)
        .arg(award.heats == 1 ? "heat" : "heats");
}

ReportDocument CertificatesReport::build(const Awards::Result& result, const ReportCaptions& captions)
{
    // The band's width and height are the paper less the shared margins. Field rects are measured
    // inside that area, so the frame drawn at -10 reaches 10 points into the margin.
    const QSizeF page = PageSetup::landscapePageSize();
    const QMarginsF m = PageSetup::margins();
    const qreal width = page.width() - m.left() - m.right();
    const qreal height = page.height() - m.top() - m.bottom();
    const QList<Award>& awards = result.awards;

    // The page size must be set here, or BandReport lays out portrait Letter. The award lambda
    // holds `awards` by reference, which is valid because run finishes before build returns.
    BandReport report(kTitle);
    report.setPageSize(page);
    report.setRecordCount(int(awards.size()));
    const auto award = [&awards](const PrintContext& c) -> const Award& { return awards[c.record]; };

    // A whole page each: the next certificate never shares it.
    ReportBand& sheet = report.addBand("Certificate", BandKind::Detail, height);
    // Adds a horizontally centred data field to the sheet with the given size and weight, and
    // returns it so a caller can set sheetLabel or other options.
    const auto text = [&sheet](const QString& name, const QRectF& rect, qreal points, bool bold,
                               std::function<QVariant(const PrintContext&)> data) -> ReportField& {
        ReportField& f = sheet.addData(name, rect, std::move(data), Qt::AlignHCenter);
        f.pointSize = points;
        f.bold = bold;
        return f;
    };
    // The note is added only when there is provisional text, and that same captured text prints on
    // every certificate.
    const QString provisional = result.provisionalText();
    if (!provisional.isEmpty())
        text("lProvisional", {0, 6, width, 20}, 12, true, [provisional](const PrintContext&) {
            return QVariant(provisional);
        }).sheetLabel = "Note";
    text("lRaceName", {0, 34, width, 36}, 24, true,
         [race = captions.raceName](const PrintContext&) { return QVariant(race); });
    text("lHeading", {0, 84, width, 44}, 30, false,
         [](const PrintContext&) { return QVariant(QString(kHeading)); });
    text("lPresented", {0, 140, width, 22}, 14, false,
         [](const PrintContext&) { return QVariant(QStringLiteral("presented to")); });
    ReportField& name = text("WinnerName", {0, 166, width, 120}, kNamePoints, true,
                             [award](const PrintContext& c) { return QVariant(award(c).winnerName()); });
    name.minPointSize = kNameMinPoints;
    name.wrap = true;
    name.sheetLabel = "Name";
    text("AwardLine", {0, 296, width, 34}, 22, true, [award](const PrintContext& c) {
        return QVariant(awardLine(award(c)));
    }).sheetLabel = "Award";
    text("CarLine", {0, 338, width, 24}, 16, false, [award](const PrintContext& c) {
        return QVariant(carLine(award(c)));
    }).sheetLabel = "Car";
    text("TimeLine", {0, 366, width, 24}, 16, false, [award](const PrintContext& c) {
        return QVariant(timeLine(award(c)));
    }).sheetLabel = "Time";

    // The date and the signature, each on a line over its caption.
    const QDateTime at = captions.printedAt.isValid() ? captions.printedAt : QDateTime::currentDateTime();
    // The date is formatted once, in the system locale's long format, from printedAt, or from the
    // current time when printedAt is invalid. It is the same on every certificate.
    const QString date = QLocale::system().toString(at.date(), QLocale::LongFormat);
    // Both boxes start 92 points above the bottom and are 24 tall. Each rule lies 2 points under
    // its box, and each caption sits 28 below the box's top. For a height H, the date box spans
    // H-92 to H-68, its rule is at H-66 and its caption at H-64.
    const QRectF left{60, height - 92, 240, 24}, right{width - 300, height - 92, 240, 24};
    text("lDate", left, 14, false, [date](const PrintContext&) { return QVariant(date); });
    sheet.addRule("DateLine", {left.left(), left.bottom() + 2, left.width(), 0.75});
    sheet.addRule("SignLine", {right.left(), right.bottom() + 2, right.width(), 0.75});
    text("lDateCaption", left.translated(0, 28), 11, false,
         [](const PrintContext&) { return QVariant(QStringLiteral("Date")); });
    text("lSignCaption", right.translated(0, 28), 11, false,
         [](const PrintContext&) { return QVariant(QStringLiteral("Race Official")); });

    // A double frame round the page.
    const QRectF outer{-10, -10, width + 20, height + 20}, inner = outer.adjusted(5, 5, -5, -5);
    // Each frame is four filled rules of its weight, kept inside its rectangle: the bottom and
    // right rules start one weight before the edge. The inner frame lies 5 points inside the outer
    // one. Rule names come from the weight, so the two frames need different weights to get
    // distinct names.
    for (const auto& [frame, weight] : {std::pair{outer, 2.0}, std::pair{inner, 0.75}}) {
        const QString n = QString("Frame%1").arg(weight == 2.0 ? "Outer" : "Inner");
        sheet.addRule(n + "Top", {frame.left(), frame.top(), frame.width(), weight});
        sheet.addRule(n + "Bottom", {frame.left(), frame.bottom() - weight, frame.width(), weight});
        sheet.addRule(n + "Left", {frame.left(), frame.top(), weight, frame.height()});
        sheet.addRule(n + "Right", {frame.right() - weight, frame.top(), weight, frame.height()});
    }
    return report.run();
}
