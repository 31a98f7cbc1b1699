/*
 * Keeps an indicator busy for the guard's life. The constructor begins busy with flags taken from
 * the scope, progress calls are passed on only while this guard's bar is up, and restore ends busy
 * once.
 */
#include "BusyGuard.h"

#include "BusyIndicator.h"

BusyGuard::BusyGuard(BusyIndicator* indicator, Scope scope)
    : m_indicator(indicator), m_cursor(scope != Scope::Window), m_window(scope != Scope::Cursor)
{
    if (m_indicator)
        m_indicator->beginBusy(m_cursor, m_window);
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
    m_position = 0;
    m_indicator->progressStart(maximum);
}

void BusyGuard::progressAdvance(int steps)
{
    if (m_indicator && m_progress)
        m_indicator->progressAdvance(steps);
    m_position += steps;
}

void BusyGuard::progressTo(int position)
{
    // The position is counted even without a bar, so from 3, progressTo(7) advances 4.
    if (position != m_position)
        progressAdvance(position - m_position);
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
    // Cleared first, so the destructor does nothing after an early restore.
    m_shown = false;
    if (!m_indicator)
        return;
    if (m_progress)
        m_indicator->progressHide();
    m_indicator->endBusy(m_cursor, m_window);
}
