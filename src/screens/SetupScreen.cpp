#include "SetupScreen.h"

SetupScreen::SetupScreen(RaceSession& session, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent), m_session(session), m_dialogs(dialogs)
{
    setObjectName("Setup");
}
