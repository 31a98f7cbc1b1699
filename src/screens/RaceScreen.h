#pragma once

#include <QWidget>

class RaceSession;
class Dialogs;

// The "Race" tab of the main window.
class RaceScreen : public QWidget
{
    Q_OBJECT
public:
    RaceScreen(RaceSession& session, Dialogs& dialogs, QWidget* parent = nullptr);

    static constexpr const char* kCaption = "Race";

private:
    RaceSession& m_session;
    Dialogs& m_dialogs;
};
