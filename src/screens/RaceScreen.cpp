#include "RaceScreen.h"

#include "app/TForm1.h"

RaceScreen::RaceScreen(TForm1& form, QWidget* parent) : QWidget(parent), m_form(form)
{
    setObjectName("Race");
}
