#pragma once

#include "store/RaceStore.h"

#include <QSqlQuery>
#include <QStringList>

// Raw statements on the open race, for tests and benchmarks that build or inspect a state no
// operation makes (a damaged table, a failing trigger, figures gone stale).
class RaceStoreSql
{
public:
    static QSqlQuery exec(const RaceStore& store, const QString& sql, const QVariantList& binds = {})
    {
        return store.exec(sql, binds);
    }
    static QVariant scalar(const RaceStore& store, const QString& sql, const QVariantList& binds = {})
    {
        return store.scalar(sql, binds);
    }
    static QSqlDatabase db(const RaceStore& store) { return store.db(); }

    // Each "car|heat|lane": the racer waits in that heat and lane.
    static void seat(const RaceStore& store, const QStringList& entries)
    {
        for (const QString& s : entries) {
            const QStringList p = s.split('|');
            exec(store, "UPDATE Racers SET HEAT = ?, LANE = ?, NOT_ASSIGNED = 0 WHERE CAR_NUM = ?",
                 {p[1].toInt(), p[2].toInt(), p[0].toInt()});
        }
    }
};
