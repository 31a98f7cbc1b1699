#pragma once

#include <QWidget>

class RaceSession;
class Dialogs;

// The "Hidden" tab of the main window.
class HiddenScreen : public QWidget
{
    Q_OBJECT
public:
    HiddenScreen(RaceSession& session, Dialogs& dialogs, QWidget* parent = nullptr);

    static constexpr const char* kCaption = "Hidden";

private:
    RaceSession& m_session;
    Dialogs& m_dialogs;
};
