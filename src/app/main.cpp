#include "app/CommandLine.h"
#include "app/Heatkeeper.h"
#include "app/HkApplication.h"
#include "app/QtDialogs.h"
#include "app/ReportCommand.h"
#include "app/SingleInstance.h"
#include "app/TForm1.h"
#include "core/HkError.h"
#include "store/DataFolder.h"

#include <QDebug>
#include <QGuiApplication>
#include <QTextStream>

namespace {

// A report written from a script needs no window, no display and no single-instance guard: it
// only reads, so it may run beside the program itself.
int writeReport(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    return ReportCommand::run(app.arguments(), DataFolder::defaultPath(), err);
}

} // namespace

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // Answered before any window system is touched: these work without a display.
    const CommandLine::Request request = CommandLine::read(arguments);
    switch (request.action) {
    case CommandLine::Action::Report:
        return writeReport(argc, argv);
    case CommandLine::Action::Help:
        QTextStream(stdout) << CommandLine::usage(DataFolder::defaultPath());
        return 0;
    case CommandLine::Action::Version:
        QTextStream(stdout) << CommandLine::versionText() << "\n";
        return 0;
    case CommandLine::Action::Unknown:
        QTextStream(stderr) << "heatkeeper: unknown option \"" << request.offending << "\"\n"
                            << CommandLine::usage(DataFolder::defaultPath());
        return ReportCommand::Usage;
    case CommandLine::Action::Window:
        break;
    }

    HkApplication app(argc, argv);
    app.setApplicationName("Korvex II");
    // Lets the desktop match the windows to the menu entry and its icon.
    QGuiApplication::setDesktopFileName("heatkeeper");

    SingleInstance instance(DataFolder::defaultPath());
    if (!instance.claim())
        return 0; // the running Heatkeeper has been asked to come to the front

    QtDialogs dialogs;
    Heatkeeper heatkeeper(dialogs);
    // Connected before the start: a second start may come while the start-up still asks something.
    QObject::connect(&instance, &SingleInstance::restoreRequested, &app, [&] {
        qInfo("Heatkeeper: brought to the front by a second start");
        if (TForm1* form = heatkeeper.form())
            form->restoreFromSecondStart();
    });
    try {
        if (!heatkeeper.start())
            return 0;
    } catch (const HkError& e) {
        dialogs.critical(e.message());
        return 1;
    }
    dialogs.setParent(heatkeeper.form());
    app.setDialogs(&dialogs);
    return app.exec();
}
