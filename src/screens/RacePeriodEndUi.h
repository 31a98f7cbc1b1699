#pragma once

#include "ScreenContext.h"
#include "racing/PeriodEndUi.h"

#include <QColor>

class RaceScreen;

// Carries out the end of a period or set on the main window and the race page.
class RacePeriodEndUi : public PeriodEndUi
{
public:
    RacePeriodEndUi(const ScreenContext& context, RaceScreen& race);

    void stopOnDeck() override;
    void beginSetEndDisplay() override;
    void endSetEndDisplay() override;
    void showPeriodOver() override;
    void showReportsPage() override;

private:
    void paintWindow(const QColor& colour);

    const ScreenContext m_ctx;
    RaceScreen& m_race;
};
