#pragma once

#include <QWidget>

class RaceSession;
class Dialogs;

// The "Re-Race" tab of the main window.
class ReRaceScreen : public QWidget
{
    Q_OBJECT
public:
    ReRaceScreen(RaceSession& session, Dialogs& dialogs, QWidget* parent = nullptr);

    static constexpr const char* kCaption = "Re-Race";

private:
    RaceSession& m_session;
    Dialogs& m_dialogs;
};
