#include "RaceSchedulingUi.h"

#include "RaceScreen.h"
#include "ReportPreview.h"
#include "Shell.h"
#include "operations/RaceSession.h"

#include <QPushButton>

RaceSchedulingUi::RaceSchedulingUi(const ScreenContext& context, RaceScreen& race)
    : m_ctx(context), m_race(race)
{
}

void RaceSchedulingUi::schedulingStarted()
{
    m_race.btRunHeat->setEnabled(false);
}

void RaceSchedulingUi::scheduleStored()
{
    // Published before the schedule is shown, so the on-deck texts it clears are loaded after.
    if (rebuilt)
        m_ctx.recalc.publish(RaceRecalculation::Sender::Other, *rebuilt);
    rebuilt.reset();
}

QString RaceSchedulingUi::createRunsCaption(bool periodScheduled)
{
    return periodScheduled ? "Create Race Order" : "Create Heat Order";
}

void RaceSchedulingUi::scheduleBusy()
{
    setScheduleButtons("Working", "Working", false);
}

void RaceSchedulingUi::scheduleOffered(bool periodScheduled)
{
    setScheduleButtons(createRunsCaption(periodScheduled), "Schedule", true);
}

void RaceSchedulingUi::setScheduleButtons(const QString& createRunsCaption, const QString& rePrintCaption,
                                          bool enabled)
{
    m_race.btCreateRuns->setText(createRunsCaption);
    // A new period may be scheduled only while nothing of the last one is waiting, whatever
    // the run asks for the pair.
    m_race.btCreateRuns->setEnabled(enabled && m_ctx.session.progress().ScheduledCount <= 0);
    // The schedule button lives on the Reports page.
    emit m_race.scheduleButtonChanged(rePrintCaption, enabled);
}

void RaceSchedulingUi::recount()
{
    m_ctx.shell.CaptionCalculate();
}

void RaceSchedulingUi::previewSchedule()
{
    ReportPreview::previewHeatSchedule(m_ctx);
}

void RaceSchedulingUi::showOnDeck(int heat)
{
    m_race.LoadOnDeckList(heat);
}

void RaceSchedulingUi::showRacePage()
{
    m_ctx.shell.showPage(Page::Race);
    m_race.btRunHeat->setEnabled(true);
    m_race.btRunHeat->setFocus();
}
