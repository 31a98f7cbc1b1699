#pragma once

#include "standings/Awards.h"

#include <QList>
#include <QObject>
#include <QString>

class RaceSession;

// The awards ceremony: the race's awards, worked out from the standings when it starts, shown one
// at a time in reveal order (lowest place of each award first, the overall winner last). The
// audience display and the live page show only what has been revealed, so nobody reads ahead.
class AwardsPresentation : public QObject
{
    Q_OBJECT
public:
    explicit AwardsPresentation(RaceSession& session, QObject* parent = nullptr);

    // Works the awards out anew and reveals none yet.
    void start();
    // Back to the race; what was revealed is forgotten.
    void leave();
    bool isActive() const { return m_active; }

    // Reveals the next award; false when every award is out already (or the mode is off).
    bool revealNext();

    // Every award, in reveal order.
    const QList<Award>& order() const { return m_order; }
    int revealedCount() const { return m_revealed; }
    QList<Award> revealed() const { return m_order.mid(0, m_revealed); }
    // "PROVISIONAL — n racers behind" while heats are still to run; empty when final.
    const QString& provisionalText() const { return m_provisional; }

signals:
    void changed();

private:
    RaceSession& m_session;
    bool m_active = false;
    QList<Award> m_order;
    int m_revealed = 0;
    QString m_provisional;
};
