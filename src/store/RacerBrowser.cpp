/*
 * Moves a cursor over the racer table, holding the current racer's RecordID (0 for none) and
 * reading every row through the store's own connection. Each movement re-reads the whole RecordID
 * list in the chosen order, finds the current racer's position in it and steps from there. No
 * position is cached, so inserts, deletions and renumbering made between calls are always
 * reflected.
 */
#include "RacerBrowser.h"

#include "RaceStore.h"

#include <QSqlQuery>

// A fresh query on each call means a racer whose car number changed is found at its new place.
QList<qint64> RacerBrowser::ids() const
{
    // The same orders as the racer lists: equal keys keep the order of entry.
    const char* orderBy = m_order == Order::CarNumber ? "CAR_NUM, RecordID" : "LAST, FIRST, RecordID";
    QList<qint64> out;
    QSqlQuery q = m_store.exec(QString("SELECT RecordID FROM Racers ORDER BY %1").arg(orderBy));
    while (q.next())
        out << q.value(0).toLongLong();
    return out;
}

void RacerBrowser::setOrder(Order order)
{
    m_order = order;
    first();
}

std::optional<RacerRow> RacerBrowser::currentRow() const
{
    // RecordID 0 marks an empty cursor and is never looked up.
    if (m_current == 0)
        return std::nullopt;
    return m_store.racer(m_current);
}

int RacerBrowser::currentCarNumber() const
{
    const auto row = currentRow();
    // A racer with no car number (NULL) also gives 0.
    return row && row->CAR_NUM ? *row->CAR_NUM : 0;
}

bool RacerBrowser::moveTo(qint64 recordId)
{
    if (!m_store.racer(recordId))
        return false;
    m_current = recordId;
    return true;
}

bool RacerBrowser::moveToCar(int carNum)
{
    const auto row = m_store.racerByCar(carNum);
    if (!row)
        return false;
    m_current = row->RecordID;
    return true;
}

bool RacerBrowser::resync()
{
    // A racer deleted since the last move falls back to the first one, or to 0 when the table is
    // empty.
    if (m_current != 0 && m_store.racer(m_current))
        return true;
    return first();
}

bool RacerBrowser::first()
{
    const QList<qint64> all = ids();
    m_current = all.isEmpty() ? 0 : all.first();
    return m_current != 0;
}

bool RacerBrowser::last()
{
    const QList<qint64> all = ids();
    m_current = all.isEmpty() ? 0 : all.last();
    return m_current != 0;
}

bool RacerBrowser::next()
{
    const QList<qint64> all = ids();
    // A current racer no longer in the list, or 0, restarts at the first racer.
    const qsizetype i = all.indexOf(m_current);
    if (i < 0)
        return first();
    // At the end the cursor stays where it is and false is returned.
    if (i + 1 >= all.size())
        return false;
    m_current = all[i + 1];
    return true;
}

bool RacerBrowser::prior()
{
    const QList<qint64> all = ids();
    const qsizetype i = all.indexOf(m_current);
    if (i < 0)
        return first();
    if (i == 0)
        return false;
    m_current = all[i - 1];
    return true;
}
