#include "app/Heatkeeper.h"
#include "app/HkApplication.h"
#include "app/QtDialogs.h"
#include "app/SingleInstance.h"
#include "app/TForm1.h"
#include "core/HkError.h"
#include "store/DataFolder.h"

#include <QDebug>

int main(int argc, char** argv)
{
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
