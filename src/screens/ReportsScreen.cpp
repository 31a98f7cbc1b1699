#include "ReportsScreen.h"

ReportsScreen::ReportsScreen(RaceSession& session, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent), m_session(session), m_dialogs(dialogs)
{
    setObjectName("Reports");
}
