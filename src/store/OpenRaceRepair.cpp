#include "OpenRaceRepair.h"

#include "RaceStore.h"
#include "TableFile.h"
#include "core/HkError.h"

#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>

namespace {
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteNotADatabase = 26;
} // namespace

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

    // Only what SQLite itself calls a damaged file is reported as one; any other error (a busy or
    // locked file, a full disk) is reported as it is.
    auto run = [&](const QString& sql) {
        QSqlQuery q(store.db());
        q.setForwardOnly(true);
        if (!q.exec(sql)) {
            const int code = q.lastError().nativeErrorCode().toInt() & 0xff;
            if (code == kSqliteCorrupt || code == kSqliteNotADatabase)
                throw damaged(q.lastError().databaseText());
            throw HkError(QString("The table file \"%1\" could not be repaired (%2).")
                              .arg(QFileInfo(path).fileName(), q.lastError().text()));
        }
        return q;
    };

    RaceStore::Transaction tx(store);
    {
        QSqlQuery any = run(QString("SELECT EXISTS (SELECT 1 FROM %1)").arg(table));
        if (!any.next() || any.value(0).toInt() == 0) {
            tx.commit();
            return;
        }
    }
    // The results file is the large one. Found sound once, it is checked again only when it may
    // have changed since: a commit of another connection (data_version), a change of its schema
    // or indexes (schema_version), or a write of this connection (counted by a temporary
    // trigger, which rolls back with the write).
    QString state;
    if (kind == TableKind::Heats) {
        auto value = [&](const QString& sql) {
            QSqlQuery q = run(sql);
            return q.next() ? q.value(0).toString() : QString();
        };
        state = value(QString("PRAGMA %1.data_version").arg(alias)) + "/" +
                value(QString("PRAGMA %1.schema_version").arg(alias)) + "/" +
                value("SELECT n FROM temp.result_writes");
        if (store.m_soundFiles.value(alias) == state) {
            tx.commit();
            return;
        }
    }
    auto integrityProblems = [&] {
        QStringList problems;
        QSqlQuery check = run(QString("PRAGMA %1.integrity_check").arg(alias));
        while (check.next())
            problems << check.value(0).toString();
        return problems;
    };
    // A sound file whose indexes are those of the descriptor keeps them: rebuilding would give
    // the same indexes at many times the cost.
    bool sound = integrityProblems() == QStringList{"ok"};
    if (sound) {
        QHash<QString, QString> existing;
        QSqlQuery q(store.db());
        q.setForwardOnly(true);
        q.prepare(QString("SELECT name, sql FROM %1.sqlite_master WHERE type = 'index' AND tbl_name = ?")
                      .arg(alias));
        q.addBindValue(schema.tableName);
        if (!q.exec())
            throw HkError(QString("The table file \"%1\" could not be repaired (%2).")
                              .arg(QFileInfo(path).fileName(), q.lastError().text()));
        while (q.next())
            existing.insert(q.value(0).toString(), q.value(1).toString());
        for (const IndexDef& i : schema.indexes)
            if (!i.primary &&
                existing.value(i.name) !=
                    QString("CREATE INDEX \"%1\" ON %2 (%3)").arg(i.name, schema.tableName, i.columns))
                sound = false;
    }
    if (sound && !state.isEmpty())
        store.m_soundFiles.insert(alias, state);
    if (!sound) {
        // The named indexes go first: a damaged index is rebuilt rather than reported, and the
        // check then covers what cannot be rebuilt, the rows themselves.
        for (const IndexDef& i : schema.indexes)
            if (!i.primary)
                run(QString("DROP INDEX IF EXISTS %1.\"%2\"").arg(alias, i.name));
        const QStringList problems = integrityProblems();
        if (problems != QStringList{"ok"})
            throw damaged(problems.mid(0, 3).join("; "));
        for (const QString& sql : schema.createIndexSql(alias))
            store.exec(sql);
    }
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
