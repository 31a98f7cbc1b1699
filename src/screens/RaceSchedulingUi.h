#pragma once

#include "racing/SchedulingUi.h"

class RaceScreen;
class TForm1;

// Carries out the steps of "Create Heat Order" on the main window and the race page. Lives for
// one click: whatever the scheduler could not put back (the run ended by an error) is put back
// when it goes.
class RaceSchedulingUi : public SchedulingUi
{
public:
    RaceSchedulingUi(TForm1& form, RaceScreen& race);
    ~RaceSchedulingUi() override;
    RaceSchedulingUi(const RaceSchedulingUi&) = delete;
    RaceSchedulingUi& operator=(const RaceSchedulingUi&) = delete;

    void CountHowMany() override;
    void showEntriesPage() override;
    void beginBusy() override;
    void PanelLanesUsedClick() override;
    void setScheduleButtons(const QString& createRunsCaption, const QString& rePrintCaption,
                            bool enabled) override;
    void progressStart(int maximum) override;
    void progressAdvance(int steps) override;
    void progressHide() override;
    void CaptionCalculate() override;
    void restoreCursor() override;
    void previewSchedule() override;
    void LoadOnDeckList(int deckHeat) override;
    void enableMainWindow() override;
    void showRacePage() override;

private:
    TForm1& m_form;
    RaceScreen& m_race;
    bool m_cursorShown = false;
    bool m_windowDisabled = false;
};
