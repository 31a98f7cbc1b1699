#include "ReRaceScreen.h"

#include "app/TForm1.h"

ReRaceScreen::ReRaceScreen(TForm1& form, QWidget* parent) : QWidget(parent), m_form(form)
{
    setObjectName("ReRace");
}
