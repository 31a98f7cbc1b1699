#include "EntriesScreen.h"

EntriesScreen::EntriesScreen(RaceSession& session, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent), m_session(session), m_dialogs(dialogs)
{
    setObjectName("Entries");
}
