#pragma once

#include "operations/RaceSession.h"
#include "store/DataFolder.h"

#include <memory>

class Dialogs;
class TForm1;
class TSplashScreen;
class QWidget;

// The running program: the open race, the main window and the splash window, started in order.
class Heatkeeper
{
public:
    Heatkeeper(Dialogs& dialogs, const QString& dataFolder = DataFolder::defaultPath());
    ~Heatkeeper();

    // Creates the windows and opens the last race. False when the windows could not be
    // created (the operator has been told); race errors are thrown.
    bool start();

    RaceSession& session() { return m_session; }
    TForm1* form() const { return m_form.get(); }
    TSplashScreen* splash() const { return m_splash.get(); }

    static QString startupErrorText(const QString& errorClass, const QString& message);
    // Places a window, frame included, in the middle of the primary screen.
    static void centreOnScreen(QWidget* window);

private:
    Dialogs& m_dialogs;
    DataFolder m_folder;
    RaceSession m_session;
    std::unique_ptr<TForm1> m_form;
    std::unique_ptr<TSplashScreen> m_splash;
};
