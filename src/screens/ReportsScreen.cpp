#include "ReportsScreen.h"

#include "app/TForm1.h"

ReportsScreen::ReportsScreen(TForm1& form, QWidget* parent) : QWidget(parent), m_form(form)
{
    setObjectName("Reports");
}
