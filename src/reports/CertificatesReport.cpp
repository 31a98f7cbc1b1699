#include "CertificatesReport.h"

#include "BandReport.h"
#include "PageSetup.h"
#include "standings/ExactAverage.h"

#include <QLocale>

namespace {

// The average as every report shows it: four decimals, halves rounded up from the exact sum.
QString averageText(const Award& award)
{
    QLocale locale = QLocale::system();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(ExactAverage::shown(award.average, award.heats), 'f', 4);
}

} // namespace

QString CertificatesReport::awardLine(const Award& award)
{
    if (!award.isForRacer())
        return award.title + " Award";
    return award.placeText + " Place \u2014 " + award.title;
}

QString CertificatesReport::carLine(const Award& award)
{
    if (!award.isForRacer())
        return {};
    QString line = "Car #" + (award.racer.CAR_NUM ? QString::number(*award.racer.CAR_NUM) : QString());
    if (!award.racer.MISC.trimmed().isEmpty())
        line += "   " + award.racer.MISC.trimmed();
    return line;
}

QString CertificatesReport::timeLine(const Award& award)
{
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
    const QSizeF page = PageSetup::landscapePageSize();
    const QMarginsF m = PageSetup::margins();
    const qreal width = page.width() - m.left() - m.right();
    const qreal height = page.height() - m.top() - m.bottom();
    const QList<Award>& awards = result.awards;

    BandReport report(kTitle);
    report.setPageSize(page);
    report.setRecordCount(int(awards.size()));
    const auto award = [&awards](const PrintContext& c) -> const Award& { return awards[c.record]; };

    // A whole page each: the next certificate never shares it.
    ReportBand& sheet = report.addBand("Certificate", BandKind::Detail, height);
    const auto text = [&sheet](const QString& name, const QRectF& rect, qreal points, bool bold,
                               std::function<QVariant(const PrintContext&)> data) -> ReportField& {
        ReportField& f = sheet.addData(name, rect, std::move(data), Qt::AlignHCenter);
        f.pointSize = points;
        f.bold = bold;
        return f;
    };
    const QString provisional = result.provisionalText();
    if (!provisional.isEmpty())
        text("lProvisional", {0, 0, width, 20}, 12, true, [provisional](const PrintContext&) {
            return QVariant(provisional);
        }).sheetLabel = "Note";
    text("lRaceName", {0, 30, width, 36}, 24, true,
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

    // The date and the signature, each over a line and its caption.
    const QDateTime at = captions.printedAt.isValid() ? captions.printedAt : QDateTime::currentDateTime();
    const QString date = QLocale::system().toString(at.date(), QLocale::LongFormat);
    const QRectF left{40, height - 90, 260, 24}, right{width - 300, height - 90, 260, 24};
    text("lDate", left, 14, false, [date](const PrintContext&) { return QVariant(date); });
    for (const auto& [part, rect] :
         {std::pair{QString("DateLine"), left}, std::pair{QString("SignLine"), right}})
        text(part, rect.translated(0, 18), 14, false,
             [](const PrintContext&) { return QVariant(QString(30, QChar('_'))); });
    text("lDateCaption", left.translated(0, 40), 11, false,
         [](const PrintContext&) { return QVariant(QStringLiteral("Date")); });
    text("lSignCaption", right.translated(0, 40), 11, false,
         [](const PrintContext&) { return QVariant(QStringLiteral("Race Official")); });
    return report.run();
}
