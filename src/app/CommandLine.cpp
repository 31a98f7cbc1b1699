/*
 * Sorts a command line into one request: open the window, write a report, show help or show the
 * version. It does this before any window exists. A report request is recognised first and takes
 * the whole line. Otherwise each argument is looked at in turn: help and version answer at once,
 * options the window system takes are passed over with their values, and the first argument that
 * is left becomes the one reported as not understood. The usage and version texts are built here
 * from the report command's own usage and the version fixed at build time.
 */
#include "CommandLine.h"

#include "ReportCommand.h"

#include <QDir>

#ifndef HEATKEEPER_VERSION
#error "HEATKEEPER_VERSION comes from the project's version"
#endif

namespace CommandLine {

namespace {

// The options the window system takes out of the command line itself; the first group
// carries a value in the next argument unless written with "=".
const QStringList kWindowOptionsWithValue = {
    "platform",    "platformpluginpath", "platformtheme", "plugin",     "qwindowgeometry",
    "qwindowicon", "qwindowtitle",       "style",         "stylesheet", "session",
    "display",     "geometry",           "title",         "name"};
const QStringList kWindowFlags = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// "-style", "--style" and "-style=x" all name "style".
QString optionName(const QString& argument)
{
    // One leading dash or two is cut off, then anything from the first "=" on, so "--style=fusion"
    // gives "style" and "-sync" gives "sync".
    QString name = argument.mid(argument.startsWith("--") ? 2 : 1);
    return name.section('=', 0, 0);
}

} // namespace

Request read(const QStringList& arguments)
{
    // A report request is settled before the loop, so even "--help" on a report line does not
    // reach the checks below.
    if (ReportCommand::wanted(arguments))
        return {Action::Report, {}};
    Request request;
    // Starts at 1 so the program's own name is never taken for an option. An argument with no dash
    // gets an empty name, matches neither list, and so counts as not understood.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == "--help" || a == "-h" || a == "-?")
            return {Action::Help, {}};
        if (a == "--version" || a == "-v")
            return {Action::Version, {}};
        const QString name = a.startsWith('-') ? optionName(a) : QString();
        if (kWindowFlags.contains(name))
            continue;
        if (kWindowOptionsWithValue.contains(name)) {
            // "-style fusion" also steps past "fusion", so the value is never read as an argument
            // of its own. "-style=fusion" steps past nothing.
            if (!a.contains('='))
                ++i; // its value
            // A value-taking option as the last argument, such as a lone "-style", has no value
            // and is reported as not understood, unless an earlier argument was already reported.
            if (i >= arguments.size() && request.action != Action::Unknown)
                request = {Action::Unknown, a};
            continue;
        }
        // Reported after the whole line is read: a later --help still answers.
        if (request.action != Action::Unknown)
            request = {Action::Unknown, a};
    }
    return request;
}

QString usage(const QString& dataFolder)
{
    // The report command's usage is used from the text after its first "Usage: " so that it fits
    // the %1 slot.
    return QString("Usage:\n"
                   "  heatkeeper\n"
                   "      Starts Heatkeeper: the race window.\n"
                   "  %1\n"
                   "      Writes one report of a race to FILE without opening a window.\n"
                   "      Exit status: 0 written, 2 wrong command line, 3 no such race,\n"
                   "      4 failed, 5 the race has nothing for that report.\n"
                   "  heatkeeper --help\n"
                   "      Shows this text.\n"
                   "  heatkeeper --version\n"
                   "      Shows the program's version.\n"
                   "\n"
                   "Races are kept in %2\n"
                   "(the environment variable HEATKEEPER_DATA_DIR names another folder).\n")
        .arg(ReportCommand::usage().section("Usage: ", 1), QDir::toNativeSeparators(dataFolder));
}

QString version()
{
    return QStringLiteral(HEATKEEPER_VERSION);
}

QString versionText()
{
    return "Heatkeeper " + version();
}

} // namespace CommandLine
