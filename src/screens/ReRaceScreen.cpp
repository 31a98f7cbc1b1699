#include "ReRaceScreen.h"

#include "Shell.h"

ReRaceScreen::ReRaceScreen(const ScreenContext& context, QWidget* parent) : QWidget(parent), m_ctx(context)
{
    setObjectName("ReRace");
}
