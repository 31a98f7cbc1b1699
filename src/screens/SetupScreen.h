#pragma once

#include <QWidget>

class RaceSession;
class Dialogs;

// The "Setup" tab of the main window.
class SetupScreen : public QWidget
{
    Q_OBJECT
public:
    SetupScreen(RaceSession& session, Dialogs& dialogs, QWidget* parent = nullptr);

    static constexpr const char* kCaption = "Setup";

private:
    RaceSession& m_session;
    Dialogs& m_dialogs;
};
