/*
 * Creates, upgrades and repairs the one-table SQLite files of a race, each with a text descriptor
 * beside its .dat file. Each entry point takes the table kind from the file name alone and then
 * works from that kind's fixed TableSchema. Opening and repairing first check that the file really
 * is one of these tables, so nothing is written to an empty or foreign file. Shape changes run in
 * one transaction on a connection whose scope ends before the descriptor is rewritten. A failed
 * statement throws before the descriptor is reached, so a new descriptor only follows a committed
 * change.
 */
#include "TableFile.h"

#include "SqlConnection.h"
#include "core/HkError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QSqlQuery>

namespace {

// Throws rather than returning empty, so a name such as "notes.dat" is refused before the file is
// even looked for.
TableKind kindOrThrow(const QString& datPath)
{
    auto kind = TableSchema::kindOfFile(datPath);
    if (!kind)
        throw HkError(QString("\"%1\" is not a race table file.").arg(QFileInfo(datPath).fileName()));
    return *kind;
}

// Builds the error without throwing it; callers write "throw damaged(...)".
HkError damaged(const QString& datPath, const QString& why)
{
    return HkError(QString("The table file \"%1\" is damaged: %2.\n"
                           "It has been left as it is; restore it from a copy of the race.")
                       .arg(QDir::toNativeSeparators(datPath), why));
}

// Only a table of ours, in whatever format, may be opened, upgraded or repaired: an empty or
// foreign file taken for an old format would be made into an empty table, every racer gone.
void checkIsTable(const QString& datPath, const TableSchema& schema)
{
    QFile f(datPath);
    if (!f.open(QIODevice::ReadOnly))
        throw HkError(QString("Cannot read the table file \"%1\" (%2).")
                          .arg(QDir::toNativeSeparators(datPath), f.errorString()));
    if (f.size() == 0)
        throw damaged(datPath, "it is empty");
    // Every SQLite 3 database starts with these 16 bytes. The explicit length keeps the final NUL
    // in the array.
    static const QByteArray sqliteHeader("SQLite format 3\0", 16);
    if (f.read(sqliteHeader.size()) != sqliteHeader)
        throw damaged(datPath, "it is not a Heatkeeper table");
    f.close();
    // Read-write: a journal left by an interrupted write is rolled back, not taken for damage.
    SqlConnection c(datPath);
    // COLLATE NOCASE lets a table stored as "racers" count as "Racers", since SQLite names ignore
    // case.
    if (c.scalar("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE",
                 {schema.tableName})
            .toInt() == 0)
        throw damaged(datPath, QString("it holds no %1 table").arg(schema.tableName));
}

void writeDescriptor(const QString& datPath, const TableSchema& schema)
{
    // QSaveFile writes a temporary file and renames it on commit, so a failed write leaves the old
    // descriptor whole.
    QSaveFile f(TableFile::descriptorPath(datPath));
    if (!f.open(QIODevice::WriteOnly) || f.write(schema.descriptorText().toUtf8()) < 0 || !f.commit())
        throw HkError(QString("Cannot write the table descriptor \"%1\" (%2).")
                          .arg(TableFile::descriptorPath(datPath), f.errorString()));
}

// Brings the table's columns, indexes and triggers to the current shape.
void bringToCurrentShape(const SqlConnection& c, const TableSchema& schema)
{
    // IF NOT EXISTS makes this a no-op on an existing table; columns an older table lacks are
    // added one by one below.
    c.exec(schema.createTableSql());
    QSet<QString> have;
    // Column 1 of table_info is the column name. It is lowercased to match the schema's names
    // without regard to case.
    QSqlQuery q = c.exec(QString("PRAGMA table_info(%1)").arg(schema.tableName));
    while (q.next())
        have.insert(q.value(1).toString().toLower());
    for (const auto& col : schema.columns) {
        if (!have.contains(col.name.toLower())) {
            QString decl = col.decl;
            // SQLite cannot add a PRIMARY KEY column with ALTER TABLE, so "INTEGER PRIMARY KEY
            // AUTOINCREMENT" becomes plain "INTEGER ". Existing rows get the column's default, or
            // NULL.
            decl.remove("PRIMARY KEY AUTOINCREMENT");
            c.exec(QString("ALTER TABLE %1 ADD COLUMN %2 %3").arg(schema.tableName, col.name, decl));
        }
    }
    for (const auto& sql : schema.createIndexSql())
        c.exec(sql);
    for (const auto& sql : schema.createTriggerSql())
        c.exec(sql);
}

} // namespace

namespace TableFile {

// "Spring racers.dat" becomes "Spring racers.idx" and "HEATS.DAT" becomes "HEATS.idx". A name
// without ".dat", such as "x.db", becomes "x.db.idx".
QString descriptorPath(const QString& datPath)
{
    QString p = datPath;
    if (p.endsWith(".dat", Qt::CaseInsensitive))
        p.chop(4);
    return p + ".idx";
}

void create(const QString& datPath, TableKind kind)
{
    const TableSchema& schema = TableSchema::of(kind);
    if (QFileInfo::exists(datPath))
        throw HkError(QString("The table file \"%1\" exists already.").arg(datPath));
    {
        // The block closes the connection before the descriptor is written, and BEGIN/COMMIT make
        // the table, indexes and triggers appear together.
        SqlConnection c(datPath);
        c.exec("BEGIN");
        c.exec(schema.createTableSql());
        for (const auto& sql : schema.createIndexSql())
            c.exec(sql);
        for (const auto& sql : schema.createTriggerSql())
            c.exec(sql);
        c.exec("COMMIT");
    }
    writeDescriptor(datPath, schema);
}

// The first line whose key is "version=", in any case, wins: "Version= 3.10 " gives "3.10". A
// missing descriptor gives empty text, which OpenTableFile treats as an older format.
QString readVersion(const QString& datPath)
{
    QFile f(descriptorPath(datPath));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.startsWith("version=", Qt::CaseInsensitive))
            return line.mid(8).trimmed();
    }
    return {};
}

void OpenTableFile(const QString& datPath)
{
    const TableKind kind = kindOrThrow(datPath);
    if (!QFileInfo::exists(datPath))
        throw HkError(QString("The table file \"%1\" is missing.").arg(datPath));
    const TableSchema& schema = TableSchema::of(kind);
    checkIsTable(datPath, schema);
    const QString version = readVersion(datPath);
    // The test compares text, so "4.0" is not a match. It then falls through, is not newer (4.0 >
    // 4.0 is false), and is upgraded, which rewrites the descriptor as "4.00".
    if (version == kTableFormatVersion)
        return;
    bool ok = false;
    // "3.10" parses to 3.1 and is upgraded. "5.00" is refused. Empty or unparsable text leaves ok
    // false and is upgraded.
    const double v = version.toDouble(&ok);
    if (ok && v > QString(kTableFormatVersion).toDouble())
        throw HkError(QString("The table file \"%1\" was written by a newer Heatkeeper (table format %2).\n"
                              "This Heatkeeper reads table format %3 and older.")
                          .arg(datPath, version, kTableFormatVersion));
    {
        SqlConnection c(datPath);
        c.exec("BEGIN");
        bringToCurrentShape(c, schema);
        c.exec("COMMIT");
    }
    writeDescriptor(datPath, schema);
}

void repair(const QString& datPath)
{
    const TableKind kind = kindOrThrow(datPath);
    if (!QFileInfo::exists(datPath))
        throw HkError(QString("The table file \"%1\" is missing.").arg(datPath));
    const TableSchema& schema = TableSchema::of(kind);
    checkIsTable(datPath, schema);
    SqlConnection c(datPath);
    // integrity_check gives "ok" for a sound file. Any other text is quoted in the message, and
    // nothing is written.
    const QString check = c.scalar("PRAGMA integrity_check").toString();
    if (check != "ok")
        throw HkError(QString("The table file \"%1\" is damaged and cannot be repaired here (%2).\n"
                              "Restore it from a copy of the race.")
                          .arg(datPath, check));
    // Dropping and recreating happen in one transaction, so a failure part-way through leaves the
    // old indexes in place.
    c.exec("BEGIN");
    // Recreate the named indexes exactly as the descriptor lists them.
    for (const auto& i : schema.indexes)
        if (!i.primary)
            c.exec(QString("DROP INDEX IF EXISTS \"%1\"").arg(i.name));
    bringToCurrentShape(c, schema);
    // REINDEX rebuilds every index in the file, including those kept for the primary keys.
    c.exec("REINDEX");
    c.exec("COMMIT");
    // The descriptor is rewritten only when its version text is not "4.00", and that includes a
    // missing descriptor.
    if (readVersion(datPath) != kTableFormatVersion)
        writeDescriptor(datPath, schema);
}

} // namespace TableFile
