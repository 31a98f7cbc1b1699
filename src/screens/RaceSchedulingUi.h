#pragma once

#include "ScreenContext.h"
#include "operations/RaceRecalculation.h"
#include "operations/SchedulingUi.h"

#include <optional>

class RaceScreen;

// Carries out the steps of "Create Heat Order" on the race page.
class RaceSchedulingUi : public SchedulingUi
{
public:
    RaceSchedulingUi(const ScreenContext& context, RaceScreen& race);

    void schedulingStarted() override;
    void scheduleStored() override;
    void scheduleBusy() override;
    void scheduleOffered(bool periodScheduled) override;
    // The create button's caption: the first period is a heat order, every later one a race order.
    static QString createRunsCaption(bool periodScheduled);
    void recount() override;
    void previewSchedule() override;
    void showOnDeck(int heat) override;
    void showRacePage() override;

    // What the recalculation found when scheduling had to run it first.
    std::optional<RaceRecalculation::Outcome> rebuilt;

private:
    void setScheduleButtons(const QString& createRunsCaption, const QString& rePrintCaption, bool enabled);

    const ScreenContext m_ctx;
    RaceScreen& m_race;
};
