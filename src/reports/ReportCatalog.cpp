#include "ReportCatalog.h"

#include "HeatScheduleReport.h"
#include "RacerListReport.h"
#include "store/RaceStore.h"

#include <array>

namespace {
constexpr std::array kAll{ReportKind::CarNumber, ReportKind::Name, ReportKind::Schedule};
}

QString ReportCatalog::name(ReportKind kind)
{
    switch (kind) {
    case ReportKind::CarNumber:
        return "carnum";
    case ReportKind::Name:
        return "name";
    case ReportKind::Schedule:
        return "schedule";
    }
    return {};
}

std::optional<ReportKind> ReportCatalog::fromName(const QString& name)
{
    const QString n = name.trimmed().toLower();
    for (ReportKind k : kAll)
        if (ReportCatalog::name(k) == n)
            return k;
    return std::nullopt;
}

QStringList ReportCatalog::names()
{
    QStringList out;
    for (ReportKind k : kAll)
        out << name(k);
    return out;
}

ReportFormat ReportCatalog::saveFormat(ReportKind kind)
{
    Q_UNUSED(kind);
    return ReportFormat::Pdf;
}

ReportCaptions ReportCatalog::captions(const QString& raceName, int set, int period,
                                       const QStringList& categoryNames, PrinterStyle style)
{
    ReportCaptions c;
    c.raceName = raceName;
    c.QRLSet = QString::number(set);
    c.QRLPeriod = QString::number(period);
    c.QRLSetPeriod = "Set " + c.QRLSet + "  Period " + c.QRLPeriod;
    for (int k = 0; k < 3; ++k)
        c.categoryNames[size_t(k)] = categoryNames.value(k);
    c.printerStyle = style;
    return c;
}

ReportDocument ReportCatalog::build(ReportKind kind, const RaceStore& store, const ReportCaptions& captions,
                                    int lanesUsedCount)
{
    switch (kind) {
    case ReportKind::CarNumber:
        return RacerListReport::build(store.racerList(RacerListOrder::ByCarNumber),
                                      RacerListOrder::ByCarNumber, captions);
    case ReportKind::Name:
        return RacerListReport::build(store.racerList(RacerListOrder::ByName), RacerListOrder::ByName,
                                      captions);
    case ReportKind::Schedule:
        return HeatScheduleReport::build(store.heatSchedule(), lanesUsedCount, captions);
    }
    return {};
}
