#pragma once

#include "ReportCaptions.h"
#include "ReportDocument.h"
#include "ReportFormat.h"
#include "ReportKind.h"
#include "ReportOptions.h"

#include <QStringList>
#include <optional>

class Dialogs;
class RaceStore;

// Every report of a race by kind: its command-line name, the format its save dialog offers first,
// and the rows it is built from. The Reports tab and the command line go through here, so a
// report looks the same whichever way it is asked for.
class ReportCatalog
{
public:
    // "carnum", "name", "schedule", "speed", "detail", "team1", "team2", "team3", "awards",
    // "certificates".
    static QString name(ReportKind kind);
    static std::optional<ReportKind> fromName(const QString& name);
    static QStringList names();

    static ReportFormat saveFormat(ReportKind kind);
    // The category of a team report (1..3); 0 for the others.
    static int grouping(ReportKind kind);

    // The captions of a race's reports: its name, set and period, grouping names and printer style.
    static ReportCaptions captions(const QString& raceName, int set, int period,
                                   const QStringList& categoryNames, PrinterStyle style);

    // Whether the race has what the report needs: the result reports want a heat result, a team
    // report a team with a running, competing member. When not, the operator is told why.
    static bool available(ReportKind kind, const RaceStore& store, const ReportCaptions& captions,
                          Dialogs& dialogs);

    static ReportDocument build(ReportKind kind, const RaceStore& store, const ReportCaptions& captions,
                                const ReportOptions& options);

private:
    static ReportDocument layOut(ReportKind kind, const RaceStore& store, const ReportCaptions& captions,
                                 const ReportOptions& options);
};
