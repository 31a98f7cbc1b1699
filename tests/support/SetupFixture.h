#pragma once

#include "app/Heatkeeper.h"
#include "app/TForm1.h"
#include "screens/HiddenScreen.h"
#include "screens/SetupScreen.h"
#include "screens/widgets/CategoryNameGrid.h"
#include "store/GroupTable.h"
#include "support/ScriptedDialogs.h"

#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <memory>

// A whole program on its own data folder, with port 1 pointing at a path in that folder
// (a simulator may link itself there).
struct SetupFixture
{
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    std::unique_ptr<Heatkeeper> hk;

    SetupFixture()
    {
        qputenv("HEATKEEPER_DATA_DIR", dir.path().toLocal8Bit());
        qputenv("HEATKEEPER_PORTS", portPath().toLocal8Bit());
    }
    ~SetupFixture()
    {
        hk.reset();
        qunsetenv("HEATKEEPER_PORTS");
    }

    QString portPath() const { return dir.filePath("com1"); }

    // Starts the program; false (with the reason logged) when it did not come up.
    bool start()
    {
        hk.reset();
        hk = std::make_unique<Heatkeeper>(dialogs, dir.path());
        try {
            if (!hk->start())
                return false;
        } catch (const std::exception& e) {
            qWarning("start failed: %s", e.what());
            return false;
        }
        form()->activateWindow();
        return QTest::qWaitForWindowActive(form());
    }

    TForm1* form() const { return hk->form(); }
    SetupScreen* setup() const { return form()->Setup; }
    CategoryNameGrid* grid() const { return setup()->CategoryNameGrid; }
    GroupTable group() const { return hk->session().store().group(); }

    // Changes tabs as a click on the tab row would.
    void showTab(const QString& name)
    {
        QTabWidget* z = form()->Z;
        for (int i = 0; i < z->count(); ++i)
            if (z->widget(i)->objectName() == name)
                z->setCurrentIndex(i);
    }
};

inline QString notFoundQuestion()
{
    return "Expected Com Port 1 not found.\n\nRetry to search all ports.\n\n"
           "Ignore to continue for data entry\nwithout Korvex II connected.";
}
