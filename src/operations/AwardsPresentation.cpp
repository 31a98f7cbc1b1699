/*
 * Runs the awards ceremony as state over the session. start computes the awards and their reveal
 * order from the store, the category names and the tie time. revealNext then uncovers them one at
 * a time, and leave forgets everything; every change emits changed.
 */
#include "AwardsPresentation.h"

#include "RaceSession.h"

AwardsPresentation::AwardsPresentation(RaceSession& session, QObject* parent)
    : QObject(parent), m_session(session)
{
    // Another race's ceremony has nothing to do with the one now open.
    connect(&session, &RaceSession::raceNameChanged, this, [this] {
        if (m_active)
            leave();
    });
}

void AwardsPresentation::start()
{
    const QStringList& names = m_session.categoryNames();
    const Awards::Result result = Awards::forRace(
        m_session.store(), {names.value(0), names.value(1), names.value(2)}, m_session.settings().TieTime);
    m_order = Awards::revealOrder(result.awards);
    m_provisional = result.provisionalText();
    m_revealed = 0;
    m_active = true;
    emit changed();
}

void AwardsPresentation::leave()
{
    m_active = false;
    m_order.clear();
    m_revealed = 0;
    m_provisional.clear();
    emit changed();
}

bool AwardsPresentation::revealNext()
{
    // Stops after the last award: with 5 awards, the sixth call returns false and emits nothing.
    if (!m_active || m_revealed >= m_order.size())
        return false;
    ++m_revealed;
    emit changed();
    return true;
}
