#pragma once

#include <QWidget>

class RaceSession;
class Dialogs;

// The "Entries" tab of the main window.
class EntriesScreen : public QWidget
{
    Q_OBJECT
public:
    EntriesScreen(RaceSession& session, Dialogs& dialogs, QWidget* parent = nullptr);

    static constexpr const char* kCaption = "Entries";

private:
    RaceSession& m_session;
    Dialogs& m_dialogs;
};
