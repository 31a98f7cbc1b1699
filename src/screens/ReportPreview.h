#pragma once

#include "ScreenContext.h"
#include "core/Dialogs.h"
#include "reports/ReportCaptions.h"
#include "reports/ReportDocument.h"
#include "reports/ReportFormat.h"
#include "reports/ReportKind.h"
#include "reports/ReportOptions.h"

#include <functional>
#include <optional>

class RaceSession;

// Builds a report from the open race and puts it in front of the operator: the preview window,
// from which it is paged through, zoomed, printed and saved in any export format.
class ReportPreview
{
public:
    // Shows a laid-out report; the save dialog offers `saveFormat` first.
    using Viewer = std::function<void(const ScreenContext& context, const ReportDocument& document,
                                      ReportFormat saveFormat)>;

    // The captions as the open race stands now: run the recount first when it may be stale.
    static ReportCaptions captions(const RaceSession& session);
    static ReportOptions options(const RaceSession& session);
    static ReportDocument document(const ScreenContext& context, ReportKind kind);

    // Builds the report under the wait cursor, then shows it until the operator closes it. A
    // report the race has nothing for is not shown: the operator is told why instead.
    static void preview(const ScreenContext& context, ReportKind kind);
    // The heats scheduled and not yet run, as a scheduling run ends.
    static void previewHeatSchedule(const ScreenContext& context);
    // The schedule buttons of the Reports and Re-Race tabs: places and captions are worked out
    // again, then the schedule is previewed; with no heat waiting the operator is asked whether
    // to create the heats instead. True when they want them created (the race page does that).
    static bool previewScheduleOrOffer(const ScreenContext& context);
    static constexpr const char* kNoHeatsText =
        "Heats have not been created\nWould you like to create them now?";

    // Asks for a file and writes the report there, in the format the file name ends with (PDF
    // when it ends with none we write). An existing file is replaced only when the operator
    // agrees. Errors are told, not thrown: the preview stays open. Returns where it was saved.
    // The dialog starts in the folder last saved to (at first the user's documents), offering
    // "<race> <report>.<ext>".
    static std::optional<QString> saveAs(Dialogs& dialogs, const ReportDocument& document,
                                         ReportFormat saveFormat);
    static QString savedText(const QString& path);
    static Dialogs::FileDialog saveDialog(const ReportDocument& document, ReportFormat saveFormat);
    static QString replaceText(const QString& path);

    // The preview window in the program; tests put a recorder in its place, since a modal
    // window nobody answers would hang them. An empty viewer brings the window back.
    static void setViewer(Viewer viewer);

private:
    static void show(const ScreenContext& context, const ReportDocument& document, ReportFormat saveFormat);
};
