/*
 * Builds report documents from the race session and shows them, either through a viewer set with
 * setViewer or in a modal preview window, and saves a shown report to a file. preview refreshes
 * the captions, stops if the catalogue says the report is not available, and builds the document
 * under a busy guard before showing it. Saving goes through saveDialog, which sets up filters,
 * start folder and file name, then saveAs, which writes the file. The last folder saved to is kept
 * in a function-level static across calls.
 */
#include "ReportPreview.h"

#include "ReportPreviewWindow.h"
#include "Shell.h"
#include "core/BusyGuard.h"
#include "core/Dialogs.h"
#include "core/HkError.h"
#include "operations/RaceSession.h"
#include "reports/ReportCatalog.h"
#include "reports/ReportExporter.h"
#include "standings/Standings.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

ReportPreview::Viewer& viewer()
{
    // Empty until setViewer stores one; while empty, show opens the preview window.
    static ReportPreview::Viewer v;
    return v;
}

// Where the operator last saved a report; reports of one race mostly go to one folder.
QString& lastSaveFolder()
{
    static QString folder;
    return folder;
}

} // namespace

ReportCaptions ReportPreview::captions(const RaceSession& session)
{
    const RaceProgress& p = session.progress();
    // The captions carry the race name, the current set and period, the category names and the
    // printer style from the settings.
    return ReportCatalog::captions(session.RaceName(), p.CurrentSet, p.CurrentPeriod, session.categoryNames(),
                                   session.settings().fastPrinter ? PrinterStyle::Fast : PrinterStyle::Slow);
}

ReportOptions ReportPreview::options(const RaceSession& session)
{
    const RaceSettings& s = session.settings();
    ReportOptions o;
    o.lanesUsedCount = session.lanesUsedCount();
    o.TieTime = s.TieTime;
    o.EndTime = s.EndTime;
    o.teamPerPage = s.teamPerPage;
    return o;
}

ReportDocument ReportPreview::document(const ScreenContext& context, ReportKind kind)
{
    RaceSession& session = context.session;
    return ReportCatalog::build(kind, session.store(), captions(session), options(session));
}

void ReportPreview::preview(const ScreenContext& context, ReportKind kind)
{
    // The footers carry the set and period as they stand when the report is made.
    context.shell.CaptionCalculate();
    // available gets the dialogs, so it can explain to the operator why a report cannot be made.
    if (!ReportCatalog::available(kind, context.session.store(), captions(context.session), context.dialogs))
        return;
    BusyGuard busy(&context.shell);
    const ReportDocument doc = document(context, kind);
    // The busy state ends before the preview opens, so the operator is not left with a busy cursor
    // while viewing.
    busy.restore();
    show(context, doc, ReportCatalog::saveFormat(kind));
}

void ReportPreview::previewHeatSchedule(const ScreenContext& context)
{
    preview(context, ReportKind::Schedule);
}

bool ReportPreview::previewScheduleOrOffer(const ScreenContext& context)
{
    RaceSession& session = context.session;
    // Places are recalculated and the captions refreshed before ScheduledCount is read.
    Standings::CalcPlaces(session.store(), session.settings().TieTime);
    context.shell.CaptionCalculate();
    if (session.progress().ScheduledCount != 0) {
        previewHeatSchedule(context);
        // A schedule exists and has been previewed, so there is nothing to create.
        return false;
    }
    return context.dialogs.confirm(kNoHeatsText, {Dialogs::Button::Yes, Dialogs::Button::No}) !=
           Dialogs::Button::No;
}

void ReportPreview::show(const ScreenContext& context, const ReportDocument& document,
                         ReportFormat saveFormat)
{
    if (viewer()) {
        // A stored viewer takes the place of the window completely.
        viewer()(context, document, saveFormat);
        return;
    }
    ReportPreviewWindow window(document, saveFormat, context.dialogs, context.shell.window());
    // exec blocks until the preview window is closed.
    window.exec();
}

void ReportPreview::setViewer(Viewer v)
{
    viewer() = std::move(v);
}

Dialogs::FileDialog ReportPreview::saveDialog(const ReportDocument& document, ReportFormat saveFormat)
{
    // The format offered first heads the list, so the dialog starts on it.
    QStringList filters{ReportFormats::filter(saveFormat)};
    for (const QString& f : ReportFormats::filters())
        if (!filters.contains(f))
            filters << f;
    QStringList pairs;
    for (const QString& f : filters) {
        // "PDF files (*.pdf)" gives "*.pdf)" after the first parenthesis, and chopped(1) removes
        // the ")".
        const QString patterns = f.section('(', 1).chopped(1);
        // Each filter adds two entries, its label and its patterns joined by ';', so "Name (*.a
        // *.b)" gives "Name (*.a *.b)" and "*.a;*.b".
        pairs << f << patterns.split(' ').join(';');
    }
    Dialogs::FileDialog d;
    d.title = "Save Report";
    d.filter = pairs.join('|');
    d.defaultExt = ReportFormats::suffix(saveFormat);
    // The remembered folder is used only while it still exists as a directory; otherwise
    // Documents, or the home folder if there is no Documents location.
    if (lastSaveFolder().isEmpty() || !QFileInfo(lastSaveFolder()).isDir()) {
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        d.folder = documents.isEmpty() ? QDir::homePath() : documents;
    } else {
        d.folder = lastSaveFolder();
    }
    const QString name =
        document.raceName.isEmpty() ? document.title : document.raceName + ' ' + document.title;
    d.fileName = name + "." + d.defaultExt;
    return d;
}

QString ReportPreview::replaceText(const QString& path)
{
    return QDir::toNativeSeparators(path) + " already exists.\nDo you want to replace it?";
}

QString ReportPreview::savedText(const QString& path)
{
    return "Saved as " + QDir::toNativeSeparators(path);
}

std::optional<QString> ReportPreview::saveAs(Dialogs& dialogs, const ReportDocument& document,
                                             ReportFormat saveFormat)
{
    const std::optional<QString> picked = dialogs.saveFile(saveDialog(document, saveFormat));
    // A cancelled dialog or an empty path means nothing is saved.
    if (!picked || picked->isEmpty())
        return std::nullopt;
    QString path = *picked;
    std::optional<ReportFormat> format = ReportFormats::fromName(QFileInfo(path).suffix());
    if (!format) {
        format = ReportFormat::Pdf;
        // A suffix with no known format is kept and ".pdf" is added, so "results.xyz" becomes
        // "results.xyz.pdf".
        path += ".pdf";
    }
    // The folder is remembered even when the replacement is then declined or the write fails.
    lastSaveFolder() = QFileInfo(path).absolutePath();
    if (QFileInfo::exists(path) &&
        dialogs.confirm(replaceText(path), {Dialogs::Button::Yes, Dialogs::Button::No}) !=
            Dialogs::Button::Yes)
        return std::nullopt;
    try {
        ReportExporter::write(document, *format, path);
    } catch (const HkError& e) {
        dialogs.critical(e.message());
        return std::nullopt;
    }
    // The absolute path of the written file is returned.
    return QFileInfo(path).absoluteFilePath();
}
