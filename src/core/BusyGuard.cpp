#include "BusyGuard.h"

#include "BusyIndicator.h"

BusyGuard::BusyGuard(BusyIndicator* indicator, Scope scope)
    : m_indicator(indicator), m_window(scope == Scope::CursorAndWindow)
{
    if (m_indicator)
        m_indicator->beginBusy(m_window);
}

BusyGuard::~BusyGuard()
{
    restore();
}

void BusyGuard::progressStart(int maximum)
{
    if (!m_indicator)
        return;
    m_progress = true;
    m_indicator->progressStart(maximum);
}

void BusyGuard::progressAdvance(int steps)
{
    if (m_indicator && m_progress)
        m_indicator->progressAdvance(steps);
}

void BusyGuard::progressHide()
{
    if (m_indicator && m_progress)
        m_indicator->progressHide();
    m_progress = false;
}

void BusyGuard::restore()
{
    if (!m_shown)
        return;
    m_shown = false;
    if (!m_indicator)
        return;
    if (m_progress)
        m_indicator->progressHide();
    m_indicator->endBusy(m_window);
}
