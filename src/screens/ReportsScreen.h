#pragma once

#include <QWidget>

class RaceSession;
class Dialogs;

// The "Reports" tab of the main window.
class ReportsScreen : public QWidget
{
    Q_OBJECT
public:
    ReportsScreen(RaceSession& session, Dialogs& dialogs, QWidget* parent = nullptr);

    static constexpr const char* kCaption = "Reports";

private:
    RaceSession& m_session;
    Dialogs& m_dialogs;
};
