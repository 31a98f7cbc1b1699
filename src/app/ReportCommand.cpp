/*
 * Writes one report from the command line without a window. run checks the options, refuses unsafe
 * output paths and unknown races, and copies the race's tables into a temporary folder through
 * snapshot. It then opens that copy in a RaceStore, builds the document with build and exports it
 * to a file or to standard output. CommandDialogs stands in for the operator and collects what the
 * report code would have said, so run can print it to err. An HkError thrown after the checks
 * becomes Failed.
 */
#include "ReportCommand.h"

#include "core/Dialogs.h"
#include "core/HkError.h"
#include "racing/RaceProgress.h"
#include "reports/ReportCatalog.h"
#include "reports/ReportExporter.h"
#include "store/DataFolder.h"
#include "store/GroupTable.h"
#include "store/RaceFiles.h"
#include "store/RaceSettings.h"
#include "store/RaceStore.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <bit>

namespace {

// The four tables a race is made of; snapshot stops with an HkError when any of them is missing.
const QStringList kTables = {"racers", "group", "teams", "heats"};

// Copies the race's tables into `into` without writing a byte to the originals: each file is read
// through a read-only connection, which also gives a consistent copy while the running program
// is storing a heat.
void snapshot(const DataFolder& from, const QString& raceName, const QString& into)
{
    for (const QString& table : kTables) {
        const QString name = RaceStore::fileName(raceName, table);
        const QString dat = from.resolve(name);
        if (!QFileInfo::exists(dat))
            throw HkError(QString("The race %1 has no file \"%2\".").arg(raceName, name));
        RaceStore::copyTableFile(dat, QDir(into).filePath(name));
        // The index shares the table's base name: a table file named "X.dat" looks for "X.idx". A
        // missing index is not an error; only a failed copy is.
        const QString idx = from.resolve(QFileInfo(name).completeBaseName() + ".idx");
        if (QFileInfo::exists(idx) && !QFile::copy(idx, QDir(into).filePath(QFileInfo(idx).fileName())))
            throw HkError(QString("The file \"%1\" could not be read.").arg(QDir::toNativeSeparators(idx)));
    }
}

// Nobody is there to answer: what the report would tell the operator becomes the message.
class CommandDialogs : public Dialogs
{
public:
    // Every message the report code would have shown, in order. run joins them with newlines when
    // no document results.
    QStringList told;

    void notice(const QString& text) override { told << text; }
    void critical(const QString& text) override { told << text; }
    // Answers with the last offered button, or Cancel when none is offered, the same fall-back
    // QtDialogs::ask uses when no button is clicked.
    Button confirm(const QString& text, const QList<Button>& buttons) override
    {
        told << text;
        return buttons.isEmpty() ? Button::Cancel : buttons.last();
    }
    std::optional<QString> input(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> openFile(const FileDialog&) override { return {}; }
    QStringList openFiles(const FileDialog&) override { return {}; }
    std::optional<QString> saveFile(const FileDialog&) override { return {}; }
};

// Empty when the race has nothing for the report; `dialogs` then holds why.
std::optional<ReportDocument> build(ReportKind kind, const QString& raceName, const RaceStore& store,
                                    Dialogs& dialogs)
{
    const QList<GroupRow> rows = store.group().rows();
    QStringList names;
    // The first three group rows supply the names for the captions, and a missing row gives an
    // empty name.
    for (int k = 0; k < 3; ++k)
        names << (k < rows.size() ? rows[k].G_NAME : QString());
    // A race without its settings row reports with the settings a new race starts with.
    RaceSettings settings;
    int lanes = settings.LanesUsedMask;
    // Only a group table of exactly five rows has its fifth row decoded as settings. A decoded
    // lane mask of 0 keeps the default mask.
    if (rows.size() == 5) {
        const SettingsCode::Decoded d = SettingsCode::decode(rows[4].G_NAME, rows[4].G_NUM, settings);
        settings = d.settings;
        if (d.laneBits != 0)
            lanes = d.laneBits;
    }
    RaceProgress progress;
    // Default TimerLaneFacts are passed, since the command has no timer link.
    progress.CaptionCalculate(store, lanes, raceName, TimerLaneFacts{});
    const ReportCaptions captions =
        ReportCatalog::captions(raceName, progress.CurrentSet, progress.CurrentPeriod, names,
                                settings.fastPrinter ? PrinterStyle::Fast : PrinterStyle::Slow);
    // When the report is not available, available may have left its reason in dialogs, and run
    // prints it.
    if (!ReportCatalog::available(kind, store, captions, dialogs))
        return std::nullopt;
    ReportOptions options;
    // Only the six low bits count as lanes: a mask of 0b1000101 is cut to 0b000101 and counts 2
    // lanes.
    options.lanesUsedCount = std::popcount(unsigned(lanes & 63));
    options.TieTime = settings.TieTime;
    options.EndTime = settings.EndTime;
    options.teamPerPage = settings.teamPerPage;
    return ReportCatalog::build(kind, store, captions, options);
}

// Why the report may not be written to `path`; empty when it may. Only a regular file is ever
// replaced, and never one the program keeps its races or itself in.
QString refusal(const QString& path, const DataFolder& folder)
{
    const QFileInfo target(path);
    const QString shown = QDir::toNativeSeparators(path);
    // An existing directory or other non-file is refused before any folder comparison.
    if (target.exists() && !target.isFile())
        return QString("\"%1\" is not a regular file: a report is written only to a file.").arg(shown);
    // canonicalFilePath is empty for a path that does not exist, so a missing folder or output
    // directory never matches and the path is allowed. Links and relative spellings resolve to one
    // canonical path before the comparison.
    const QString folderPath = QFileInfo(folder.path()).canonicalFilePath();
    const QString dir = QFileInfo(target.absolutePath()).canonicalFilePath();
    if (folderPath.isEmpty() || dir != folderPath)
        return {};
    const QString name = target.fileName().toLower();
    // The name is already lower case. A text log is protected only when the part before its first
    // space names an existing race: for "cub heats.txt", race "cub" is looked up.
    const bool raceLog = (name.endsWith(" racers.txt") || name.endsWith(" heats.txt")) &&
                         RaceFiles(folder).exists(name.section(' ', 0, 0));
    const QString suffix = target.suffix().toLower();
    // The comparison is in lower case, so "Cub.DAT" is refused like "cub.dat". The leading-dot
    // rule also covers the single-instance lock file ".heatkeeper.lock".
    if (suffix == "dat" || suffix == "idx" || suffix == "hk2" || raceLog || name.startsWith('.') ||
        name == DataFolder::gettingStartedFile().toLower())
        return QString(
                   "\"%1\" is one of the race files in the data folder: choose another name for the report.")
            .arg(shown);
    return {};
}

} // namespace

bool ReportCommand::wanted(const QStringList& arguments)
{
    // arguments[0] is the program path and is skipped. Both "--report x" and "--report=x" count.
    for (const QString& a : arguments.mid(1))
        if (a == "--report" || a.startsWith("--report="))
            return true;
    return false;
}

QString ReportCommand::usage()
{
    return "Usage: heatkeeper --report " + ReportCatalog::names().join('|') +
           " --race NAME --format pdf|html|txt|rtf|xlsx --output FILE";
}

int ReportCommand::run(const QStringList& arguments, const QString& dataFolder, QTextStream& err)
{
    QCommandLineParser parser;
    const QCommandLineOption report("report", "The report.", "report");
    const QCommandLineOption race("race", "The race.", "name");
    const QCommandLineOption format("format", "The file format.", "format");
    const QCommandLineOption output("output", "The file to write.", "file");
    parser.addOptions({report, race, format, output});
    // parse is used rather than process, so a bad option gives the Usage code and the process does
    // not end inside the parser.
    if (!parser.parse(arguments)) {
        err << parser.errorText() << "\n" << usage() << "\n";
        return Usage;
    }
    if (!parser.positionalArguments().isEmpty()) {
        err << "Unexpected argument \"" << parser.positionalArguments().first() << "\".\n" << usage() << "\n";
        return Usage;
    }
    // Every option is required, and an empty value such as --race= counts as missing.
    for (const QCommandLineOption& o : {report, race, format, output})
        if (parser.value(o).isEmpty()) {
            err << "Missing --" << o.names().first() << ".\n" << usage() << "\n";
            return Usage;
        }

    const std::optional<ReportKind> kind = ReportCatalog::fromName(parser.value(report));
    if (!kind) {
        err << "Unknown report \"" << parser.value(report) << "\": use one of "
            << ReportCatalog::names().join(", ") << ".\n";
        return Usage;
    }
    const std::optional<ReportFormat> fileFormat = ReportFormats::fromName(parser.value(format));
    if (!fileFormat) {
        err << "Unknown format \"" << parser.value(format) << "\": use pdf, html, txt, rtf or xlsx.\n";
        return Usage;
    }

    QString raceName = parser.value(race);
    const DataFolder folder(dataFolder);
    const QString outputPath = parser.value(output);
    // "-" means standard output, which skips the path check in refusal.
    const bool toStandardOutput = outputPath == "-";
    if (!toStandardOutput)
        if (const QString why = refusal(outputPath, folder); !why.isEmpty()) {
            err << why << "\n";
            return Refused;
        }
    // A name that is a path would reach outside the data folder.
    const bool plainName = !raceName.contains('/') && !raceName.contains('\\') && raceName != "." &&
                           raceName != ".." && !raceName.contains(' ');
    // A missing data folder is reported in the same words as a missing race, with the NoRace code.
    if (!plainName || !QFileInfo(folder.path()).isDir() || !RaceFiles(folder).exists(raceName)) {
        err << "There is no race named \"" << raceName << "\" in " << QDir::toNativeSeparators(folder.path())
            << ".\n";
        return NoRace;
    }
    // The name as the race's files spell it, as the program would show it
    // (the racer file's: Pinewood's marker is also the templates' and keeps their spelling).
    const QString racers = QFileInfo(folder.resolve(RaceStore::fileName(raceName, "racers"))).fileName();
    // left keeps the typed length, so only the letter case follows the file. If the racer file is
    // "Cub racers.dat", a typed "cub" becomes "Cub".
    raceName = racers.left(raceName.size());

    try {
        // The temporary folder and the snapshot in it are removed when work goes out of scope, on
        // success and on every exception.
        QTemporaryDir work;
        if (!work.isValid())
            throw HkError("No room for a temporary copy of the race: " + work.errorString());
        snapshot(folder, raceName, work.path());
        std::optional<ReportDocument> document;
        CommandDialogs dialogs;
        {
            // The store lives in its own block, so it is destroyed before the export and only the
            // built document is left.
            RaceStore store;
            store.open(DataFolder(work.path()), raceName);
            document = build(*kind, raceName, store, dialogs);
        }
        if (!document) {
            err << dialogs.told.join('\n') << "\n";
            return Nothing;
        }
        if (toStandardOutput) {
            QFile out;
            // QFile wraps the already open stdout. A negative write count or a failed flush
            // becomes an HkError and the Failed code.
            if (!out.open(stdout, QIODevice::WriteOnly) ||
                out.write(ReportExporter::bytes(*document, *fileFormat)) < 0 || !out.flush())
                throw HkError("The report could not be written to standard output: " + out.errorString());
        } else {
            ReportExporter::write(*document, *fileFormat, outputPath);
        }
    } catch (const HkError& e) {
        err << e.message() << "\n";
        return Failed;
    }
    return Done;
}
