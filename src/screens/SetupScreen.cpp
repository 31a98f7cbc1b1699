#include "SetupScreen.h"

#include "app/TForm1.h"

SetupScreen::SetupScreen(TForm1& form, QWidget* parent) : QWidget(parent), m_form(form)
{
    setObjectName("Setup");
}
