#include "ReportsScreen.h"

#include "Shell.h"

ReportsScreen::ReportsScreen(const ScreenContext& context, QWidget* parent) : QWidget(parent), m_ctx(context)
{
    setObjectName("Reports");
}
