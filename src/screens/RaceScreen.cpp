#include "RaceScreen.h"

RaceScreen::RaceScreen(RaceSession& session, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent), m_session(session), m_dialogs(dialogs)
{
    setObjectName("Race");
}
