/*
 * Shows the timer's lane count and lets an up/down control step it between 1 and 6, passing each
 * new count to both the race session and the timer. The label is refreshed after every step and
 * also whenever the timer reports its settings, so it follows the timer's own value.
 */
#include "HiddenScreen.h"

#include "Shell.h"
#include "SlotGuard.h"
#include "operations/RaceSession.h"
#include "timer/TimerLink.h"
#include "timer/TimerProtocol.h"

#include <QGridLayout>
#include <QLabel>
#include <algorithm>

HiddenScreen::HiddenScreen(const ScreenContext& context, QWidget* parent) : QWidget(parent), m_ctx(context)
{
    setObjectName("Hidden");

    LLanes = new QLabel("lanes", this);
    LLanes->setObjectName("LLanes");
    UDLanes = new UpDown(this);
    UDLanes->setObjectName("UDLanes");
    // Its own position means nothing: the wide range only keeps it from stopping.
    UDLanes->setRange(-250, 250);
    UDLanes->setPosition(3);
    Label4 = new QLabel("Enabling Hidden tab resets timer to", this);
    Label4->setObjectName("Label4");
    Label10 = new QLabel("default times/announce if connected.", this);
    Label10->setObjectName("Label10");

    auto* grid = new QGridLayout(this);
    grid->addWidget(LLanes, 0, 0);
    grid->addWidget(UDLanes, 0, 1, Qt::AlignLeft);
    grid->addWidget(Label4, 1, 0, 1, 2);
    grid->addWidget(Label10, 2, 0, 1, 2);
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(2, 1);

    connect(UDLanes, &UpDown::clicked, this, guarded(m_ctx.dialogs, this, &HiddenScreen::UDLanesClick));
    // The label also follows the lane count the timer reads back, not only local clicks.
    connect(&m_ctx.timer, &TimerLink::timerSettingsRead, this,
            guarded(m_ctx.dialogs, this, &HiddenScreen::showTimerLaneCount));
}

void HiddenScreen::showTimerLaneCount()
{
    LLanes->setText(QString::number(m_ctx.timer.settings().TimerLaneCount) + " Lanes");
}

void HiddenScreen::UDLanesClick(UpDown::Button button)
{
    // The count is edited in place in the timer's settings, so the new value is held there before
    // it is sent.
    int& count = m_ctx.timer.settings().TimerLaneCount;
    // Example: at 6, Up gives 7, which is clamped back to 6, and the session and timer are still
    // given 6 again.
    count = std::clamp(count + (button == UpDown::Button::Up ? 1 : -1), 1, 6);
    showTimerLaneCount();
    // Racing uses lanes 1..count from now on; the lane boxes stay as they are.
    m_ctx.session.setLanesForTimerCount(count);
    m_ctx.timer.sendLaneCount(count);
}
