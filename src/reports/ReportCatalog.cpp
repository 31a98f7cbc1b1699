/*
 * Maps each report kind to its command-line name, its first save format and the builder that lays
 * it out, checks that a race has what a report needs, and assembles the captions every report
 * shares. build() fetches the rows a kind needs from the race store, hands them to the matching
 * report class and stamps the race name onto the result. available() is separate from build(): it
 * tells the operator through Dialogs why a report cannot be made, while layOut simply builds
 * whatever the rows give.
 */
#include "ReportCatalog.h"

#include "AwardsReport.h"
#include "CertificatesReport.h"
#include "CommonBands.h"
#include "DetailReport.h"
#include "HeatScheduleReport.h"
#include "RacerListReport.h"
#include "SpeedReport.h"
#include "TeamReport.h"
#include "core/Dialogs.h"
#include "standings/Awards.h"
#include "standings/Standings.h"
#include "store/RaceStore.h"

#include <array>

namespace {
// The kinds in command-line order; fromName and names both walk this list, so a kind left out here
// would still have a name but could never be found by it.
constexpr std::array kAll{ReportKind::CarNumber,   ReportKind::Name,   ReportKind::Schedule,
                          ReportKind::Speed,       ReportKind::Detail, ReportKind::Team1,
                          ReportKind::Team2,       ReportKind::Team3,  ReportKind::Awards,
                          ReportKind::Certificates};

// Awards always take the three category names from the captions, whatever the report.
Awards::Result awardsOf(const RaceStore& store, const ReportCaptions& captions, double TieTime)
{
    return Awards::forRace(store, captions.categoryNames, TieTime);
}
} // namespace

QString ReportCatalog::name(ReportKind kind)
{
    switch (kind) {
    case ReportKind::CarNumber:
        return "carnum";
    case ReportKind::Name:
        return "name";
    case ReportKind::Schedule:
        return "schedule";
    case ReportKind::Speed:
        return "speed";
    case ReportKind::Detail:
        return "detail";
    case ReportKind::Team1:
    case ReportKind::Team2:
    case ReportKind::Team3:
        // The team kinds share one case and take their number from grouping: Team2 gives "team2".
        return "team" + QString::number(grouping(kind));
    case ReportKind::Awards:
        return "awards";
    case ReportKind::Certificates:
        return "certificates";
    }
    // Reached only for a value outside the enum; the empty name then matches nothing in fromName.
    return {};
}

std::optional<ReportKind> ReportCatalog::fromName(const QString& name)
{
    // Case and surrounding space are ignored: " Team1 " finds Team1.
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

// Grouping is non-zero only for the three team kinds, so they alone default to HTML; every other
// kind, certificates included, defaults to PDF.
ReportFormat ReportCatalog::saveFormat(ReportKind kind)
{
    // Team results are mostly posted on a web page.
    return grouping(kind) != 0 ? ReportFormat::Html : ReportFormat::Pdf;
}

int ReportCatalog::grouping(ReportKind kind)
{
    switch (kind) {
    case ReportKind::Team1:
        return 1;
    case ReportKind::Team2:
        return 2;
    case ReportKind::Team3:
        return 3;
    default:
        return 0;
    }
}

ReportCaptions ReportCatalog::captions(const QString& raceName, int set, int period,
                                       const QStringList& categoryNames, PrinterStyle style)
{
    ReportCaptions c;
    c.raceName = raceName;
    c.QRLSet = QString::number(set);
    c.QRLPeriod = QString::number(period);
    // Two spaces part the halves: set 1, period 2 gives "Set 1  Period 2".
    c.QRLSetPeriod = "Set " + c.QRLSet + "  Period " + c.QRLPeriod;
    for (int k = 0; k < 3; ++k)
        c.categoryNames[size_t(k)] = categoryNames.value(k);
    c.printerStyle = style;
    return c;
}

bool ReportCatalog::available(ReportKind kind, const RaceStore& store, const ReportCaptions& captions,
                              Dialogs& dialogs)
{
    switch (kind) {
    case ReportKind::Speed:
    case ReportKind::Detail:
    case ReportKind::Awards:
        // Speed, detail and awards need at least one heat run.
        if (Standings::HeatsExist(store))
            return true;
        dialogs.notice("No heats have been run, no report available.");
        return false;
    case ReportKind::Team1:
    case ReportKind::Team2:
    case ReportKind::Team3: {
        const int k = grouping(kind);
        // A team report needs rows in the store's team report for its category; k−1 picks that
        // category's name for the notice.
        if (!store.teamReport(k).empty())
            return true;
        dialogs.notice(TeamReport::noTeamsText(captions.categoryNames[size_t(k - 1)]));
        return false;
    }
    case ReportKind::Certificates:
        // Certificates need heats first, then at least one award.
        if (!Standings::HeatsExist(store)) {
            dialogs.notice("No heats have been run, no report available.");
            return false;
        }
        // Whether there is any award at all does not hang on the tie time.
        if (!awardsOf(store, captions, 1.0).awards.isEmpty())
            return true;
        dialogs.notice(CertificatesReport::kNoAwards);
        return false;
    default:
        // The racer lists and the heat schedule are always offered, even for a race with no
        // racers.
        return true;
    }
}

ReportDocument ReportCatalog::build(ReportKind kind, const RaceStore& store, const ReportCaptions& captions,
                                    const ReportOptions& options)
{
    // The race name is set here for every kind, so no report builder has to carry it.
    ReportDocument doc = layOut(kind, store, captions, options);
    doc.raceName = captions.raceName;
    return doc;
}

ReportDocument ReportCatalog::layOut(ReportKind kind, const RaceStore& store, const ReportCaptions& captions,
                                     const ReportOptions& options)
{
    switch (kind) {
    case ReportKind::CarNumber:
        return RacerListReport::build(store.racerList(RacerListOrder::ByCarNumber),
                                      RacerListOrder::ByCarNumber, captions);
    case ReportKind::Name: {
        std::vector<RacerRow> racers = store.racerList(RacerListOrder::ByName);
        // The name order from the store is sorted again here; the car number list is used just as
        // the store returns it.
        CommonBands::sortByName(racers);
        return RacerListReport::build(racers, RacerListOrder::ByName, captions);
    }
    case ReportKind::Schedule:
        return HeatScheduleReport::build(store.heatSchedule(), options.lanesUsedCount, captions);
    case ReportKind::Speed:
        return SpeedReport::build(store.detail(), options.EndTime, captions);
    case ReportKind::Detail:
        return DetailReport::build(store.detail(), Standings::CalcAverageRecord(store), captions);
    case ReportKind::Team1:
    case ReportKind::Team2:
    case ReportKind::Team3:
        // The same grouping, 1 to 3, picks the store's team rows and tells the report its
        // category.
        return TeamReport::build(store.teamReport(grouping(kind)), grouping(kind), options.TieTime,
                                 options.teamPerPage, captions);
    case ReportKind::Awards:
        // Awards and certificates are built with the operator's tie time, unlike the fixed one
        // available() uses.
        return AwardsReport::build(awardsOf(store, captions, options.TieTime), captions);
    case ReportKind::Certificates:
        return CertificatesReport::build(awardsOf(store, captions, options.TieTime), captions);
    }
    // An empty document comes back only for a kind outside the enum.
    return {};
}
