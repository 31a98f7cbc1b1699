#pragma once

#include <QString>
#include <QStringList>

// What the command line asks for, read before any window system is touched: --help and
// --version answer on a machine without a display.
namespace CommandLine {

enum class Action { Window, Report, Help, Version, Unknown };

struct Request
{
    Action action = Action::Window;
    QString offending; // for Unknown: the first argument not understood
};

// `arguments` as in argv, the program first. Options of the window system ("-platform
// offscreen", "-style=fusion") belong to the window and are passed over.
Request read(const QStringList& arguments);

// The usage: starting the window, a report from the command line, --help, --version.
QString usage(const QString& dataFolder);
// "Heatkeeper 2.16"
QString versionText();
// The program's version, "2.16".
QString version();

} // namespace CommandLine
