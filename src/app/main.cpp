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
    if (ReportCommand::wanted(arguments))
        return writeReport(argc, argv);

    HkApplication app(argc, argv);
    app.setApplicationName("Korvex II");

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
