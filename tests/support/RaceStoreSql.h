#pragma once

#include "store/RaceStore.h"

#include <QSqlQuery>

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
};
