#include "OpenRaceRepair.h"

#include "RaceStore.h"
#include "TableFile.h"
#include "core/HkError.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QSqlQuery>

QString OpenRaceRepair::schemaOf(TableKind kind)
{
    switch (kind) {
    case TableKind::Racers:
        return "main";
    case TableKind::Heats:
        return "heats";
    case TableKind::Teams:
        return "teams";
    case TableKind::Group:
        return "grp";
    }
    return "main";
}

QString OpenRaceRepair::filePathOf(const RaceStore& store, const QString& schema)
{
    QSqlQuery q = store.exec("PRAGMA database_list");
    while (q.next())
        if (q.value(1).toString() == schema)
            return q.value(2).toString();
    throw HkError(QString("The race table \"%1\" is not open.").arg(schema));
}

void OpenRaceRepair::repairTable(RaceStore& store, TableKind kind)
{
    const TableSchema& schema = TableSchema::of(kind);
    const QString alias = schemaOf(kind);
    const QString table = alias + "." + schema.tableName;
    const QString path = filePathOf(store, alias);

    auto damaged = [&](const QString& why) {
        return HkError(QString("The table file \"%1\" is damaged and cannot be repaired here (%2).\n"
                               "Restore it from a copy of the race.")
                           .arg(QFileInfo(path).fileName(), why));
    };

    RaceStore::Transaction tx(store);
    QStringList problems;
    try {
        if (store.scalar(QString("SELECT EXISTS (SELECT 1 FROM %1)").arg(table)).toInt() == 0) {
            tx.commit();
            return;
        }
        // The named indexes go first: a damaged index is rebuilt rather than reported, and the
        // check then covers what cannot be rebuilt, the rows themselves.
        for (const IndexDef& i : schema.indexes)
            if (!i.primary)
                store.exec(QString("DROP INDEX IF EXISTS %1.\"%2\"").arg(alias, i.name));
        QSqlQuery check = store.exec(QString("PRAGMA %1.integrity_check").arg(alias));
        while (check.next())
            problems << check.value(0).toString();
    } catch (const HkError& e) {
        throw damaged(e.message().section('\n', 0, 0));
    }
    if (problems != QStringList{"ok"})
        throw damaged(problems.mid(0, 3).join("; "));
    for (const QString& sql : schema.createIndexSql(alias))
        store.exec(sql);
    for (const QString& sql : schema.createTriggerSql(alias))
        store.exec(sql);
    tx.commit();

    if (TableFile::readVersion(path) != kTableFormatVersion) {
        QSaveFile f(TableFile::descriptorPath(path));
        if (!f.open(QIODevice::WriteOnly) || f.write(schema.descriptorText().toUtf8()) < 0 || !f.commit())
            throw HkError(QString("Cannot write the table descriptor \"%1\" (%2).")
                              .arg(TableFile::descriptorPath(path), f.errorString()));
    }
}
