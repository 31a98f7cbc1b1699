#include "EntriesScreen.h"

#include "app/TForm1.h"
#include "store/RacerEntryOps.h"

EntriesScreen::EntriesScreen(TForm1& form, QWidget* parent) : QWidget(parent), m_form(form)
{
    setObjectName("Entries");
}

void EntriesScreen::EntriesExit()
{
    RacerEntryOps::EntriesExit(m_form.recalc());
}
