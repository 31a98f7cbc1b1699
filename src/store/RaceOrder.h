#pragma once

#include "RaceRows.h"

#include <QString>

// The orders racers are ranked, scheduled and listed in, each written once: as a comparator for
// rows held in memory and as the ORDER BY the store's queries use. Racers whose keys are all
// equal keep their order of entry (RecordID), everywhere.
namespace RaceOrder {

// Empty before false before true, as the speed index keeps them.
inline int notAssignedKey(const std::optional<bool>& v)
{
    return v ? (*v ? 2 : 1) : 0;
}

// Speed order: not running before running, then scheduled before free, then the lowest
// average, then order of entry. The first running racer in it is the scheduled one with the
// best average while a period is scheduled, else the free one with the best average.
inline bool speedBefore(const RacerRow& a, const RacerRow& b)
{
    if (a.RUNNING != b.RUNNING)
        return !a.RUNNING;
    if (a.NOT_ASSIGNED != b.NOT_ASSIGNED)
        return notAssignedKey(a.NOT_ASSIGNED) < notAssignedKey(b.NOT_ASSIGNED);
    if (a.R_AVG != b.R_AVG)
        return a.R_AVG < b.R_AVG;
    return a.RecordID < b.RecordID;
}

// Result order: the most heats first, then the lowest average, then order of entry.
inline bool resultBefore(const RacerRow& a, const RacerRow& b)
{
    if (a.HEATS_RUN != b.HEATS_RUN)
        return a.HEATS_RUN > b.HEATS_RUN;
    if (a.R_AVG != b.R_AVG)
        return a.R_AVG < b.R_AVG;
    return a.RecordID < b.RecordID;
}

// The same orders for the store's queries; `alias` names the racer table ("r").
inline QString speedSql(const QString& alias = QString())
{
    const QString p = alias.isEmpty() ? QString() : alias + ".";
    return QString("%1RUNNING, %1NOT_ASSIGNED, %1R_AVG, %1RecordID").arg(p);
}

inline QString resultSql(const QString& alias = QString())
{
    const QString p = alias.isEmpty() ? QString() : alias + ".";
    return QString("%1HEATS_RUN DESC, %1R_AVG, %1RecordID").arg(p);
}

} // namespace RaceOrder
