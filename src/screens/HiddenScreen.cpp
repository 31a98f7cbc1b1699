#include "HiddenScreen.h"

#include "app/TForm1.h"

HiddenScreen::HiddenScreen(TForm1& form, QWidget* parent) : QWidget(parent), m_form(form)
{
    setObjectName("Hidden");
}
