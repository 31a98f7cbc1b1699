#include "EntriesScreen.h"

#include "app/TForm1.h"

EntriesScreen::EntriesScreen(TForm1& form, QWidget* parent) : QWidget(parent), m_form(form)
{
    setObjectName("Entries");
}
