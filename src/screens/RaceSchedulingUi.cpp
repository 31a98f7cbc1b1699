#include "RaceSchedulingUi.h"

#include "EntriesScreen.h"
#include "RaceScreen.h"
#include "SetupScreen.h"
#include "app/TForm1.h"

#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <algorithm>

RaceSchedulingUi::RaceSchedulingUi(TForm1& form, RaceScreen& race) : m_form(form), m_race(race) {}

RaceSchedulingUi::~RaceSchedulingUi()
{
    m_form.ProgressBar->hide();
    if (m_cursorShown)
        QApplication::restoreOverrideCursor();
    if (m_windowDisabled)
        m_form.setEnabled(true);
}

void RaceSchedulingUi::CountHowMany()
{
    m_form.Entries->CountHowMany();
}

void RaceSchedulingUi::showEntriesPage()
{
    m_form.Z->setCurrentWidget(m_form.Entries);
}

void RaceSchedulingUi::beginBusy()
{
    if (!m_cursorShown) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_cursorShown = true;
    }
    m_form.setEnabled(false);
    m_windowDisabled = true;
    m_race.btRunHeat->setEnabled(false);
}

void RaceSchedulingUi::PanelLanesUsedClick()
{
    m_form.Setup->PanelLanesUsedClick();
}

void RaceSchedulingUi::setScheduleButtons(const QString& createRunsCaption, const QString& rePrintCaption,
                                          bool enabled)
{
    m_race.btCreateRuns->setText(createRunsCaption);
    // A new period may be scheduled only while nothing of the last one is waiting, whatever
    // the run asks for the pair.
    m_race.btCreateRuns->setEnabled(enabled && m_form.progress().ScheduledCount <= 0);
    // The schedule button lives on the Reports page.
    if (auto* rePrint = m_form.findChild<QPushButton*>("bRePrint")) {
        rePrint->setText(rePrintCaption);
        rePrint->setEnabled(enabled);
    }
}

void RaceSchedulingUi::progressStart(int maximum)
{
    m_form.ProgressBar->setMaximum(std::max(1, maximum));
    m_form.ProgressBar->setValue(0);
    m_form.ProgressBar->show();
}

void RaceSchedulingUi::progressAdvance(int steps)
{
    QProgressBar* bar = m_form.ProgressBar;
    bar->setValue(std::min(bar->maximum(), bar->value() + steps));
}

void RaceSchedulingUi::progressHide()
{
    m_form.ProgressBar->hide();
}

void RaceSchedulingUi::CaptionCalculate()
{
    m_form.CaptionCalculate();
}

void RaceSchedulingUi::restoreCursor()
{
    if (m_cursorShown) {
        QApplication::restoreOverrideCursor();
        m_cursorShown = false;
    }
}

void RaceSchedulingUi::previewSchedule()
{
    // Nothing to show yet: the heat schedule report and its preview are not built. This is
    // where that preview opens once they are.
}

void RaceSchedulingUi::LoadOnDeckList(int deckHeat)
{
    // Nothing to load yet: the on-deck rotation of lRecord2 comes with running heats. This is
    // where the texts of heat deckHeat are loaded and Timer1 started once it exists.
    Q_UNUSED(deckHeat);
}

void RaceSchedulingUi::enableMainWindow()
{
    m_form.setEnabled(true);
    m_windowDisabled = false;
}

void RaceSchedulingUi::showRacePage()
{
    m_form.Z->setCurrentWidget(&m_race);
    m_race.btRunHeat->setEnabled(true);
    m_race.btRunHeat->setFocus();
}
