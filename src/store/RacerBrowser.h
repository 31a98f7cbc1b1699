#pragma once

#include "RaceRows.h"

#include <QList>
#include <optional>

class RaceStore;

// The entry screen's cursor over the racer table: one current racer, held by its RecordID so
// that renumbering or a change of display order never loses it, and moved in display order.
class RacerBrowser
{
public:
    enum class Order { CarNumber, Name };

    explicit RacerBrowser(RaceStore& store) : m_store(store) {}

    Order order() const { return m_order; }
    // A new order starts at its first racer.
    void setOrder(Order order);

    qint64 current() const { return m_current; }
    std::optional<RacerRow> currentRow() const;
    // The current racer's car number, 0 when there is none.
    int currentCarNumber() const;

    bool moveTo(qint64 recordId);
    bool moveToCar(int carNum);
    // Forgets the current racer (the race was closed or replaced).
    void clear() { m_current = 0; }
    // Keeps the current racer when it still exists; otherwise the first one.
    bool resync();

    bool first();
    bool prior();
    bool next();
    bool last();

    // The RecordIDs in display order.
    QList<qint64> ids() const;

private:
    RaceStore& m_store;
    Order m_order = Order::CarNumber;
    qint64 m_current = 0;
};
