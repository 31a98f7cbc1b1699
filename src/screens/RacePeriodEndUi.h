#pragma once

#include "racing/PeriodEndUi.h"

#include <QColor>

class RaceScreen;
class TForm1;

// Carries out the end of a period or set on the main window and the race page.
class RacePeriodEndUi : public PeriodEndUi
{
public:
    RacePeriodEndUi(TForm1& form, RaceScreen& race);

    void stopOnDeck() override;
    void beginSetEndDisplay() override;
    void endSetEndDisplay() override;
    void setHeatCounter(const QString& text) override;
    void showReportsPage() override;

private:
    void paintWindow(const QColor& colour);

    TForm1& m_form;
    RaceScreen& m_race;
};
