#pragma once

#include "ReportCaptions.h"
#include "ReportDocument.h"
#include "ReportFormat.h"
#include "ReportKind.h"

#include <QStringList>
#include <optional>

class RaceStore;

// Every report of a race by kind: its command-line name, the format its save dialog offers first,
// and the rows it is built from. The Reports tab and the command line go through here, so a
// report looks the same whichever way it is asked for.
class ReportCatalog
{
public:
    // "carnum", "name", "schedule".
    static QString name(ReportKind kind);
    static std::optional<ReportKind> fromName(const QString& name);
    static QStringList names();

    static ReportFormat saveFormat(ReportKind kind);

    // The captions of a race's reports: its name, set and period, grouping names and printer style.
    static ReportCaptions captions(const QString& raceName, int set, int period,
                                   const QStringList& categoryNames, PrinterStyle style);

    // `lanesUsedCount` decides the schedule's page breaks; the racer lists ignore it.
    static ReportDocument build(ReportKind kind, const RaceStore& store, const ReportCaptions& captions,
                                int lanesUsedCount);
};
