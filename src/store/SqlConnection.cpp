/*
 * Wraps a named Qt SQLite connection and runs every statement through execSql. execSql prepares,
 * binds values by position and executes; any failure is thrown as an HkError naming the table file
 * behind it. sourceOf works that file out from the attached databases, the identifiers in the
 * statement and, when several still match, a read probe of each. Writable connections are set to
 * write each commit fully to disk before it returns.
 */
#include "SqlConnection.h"

#include "TableSchema.h"
#include "core/HkError.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>

namespace {

// Each connection takes the next serial, so its name differs from every other connection's, even
// across threads.
QAtomicInt g_connectionSerial;

// The file (or files) a failed statement came from. A race's connection has its heat, team and
// group files attached: the statement is matched to them by the tables it names, and when it
// names several, to the one that cannot be read.
QString sourceOf(const QSqlDatabase& db, const QString& sql, const QVariantList& binds)
{
    // The first bind of an ATTACH is the path being attached, and that file is not yet in the
    // database list.
    if (sql.trimmed().startsWith("ATTACH", Qt::CaseInsensitive) && !binds.isEmpty())
        return QFileInfo(binds.first().toString()).fileName();
    struct File
    {
        QString schema;
        QString path;
        QString table;
    };
    QList<File> files;
    {
        QSqlQuery list(db);
        // database_list gives the schema name in column 1 and the file path in column 2. Databases
        // without a file have an empty path and are skipped.
        if (list.exec("PRAGMA database_list"))
            while (list.next()) {
                const QString path = list.value(2).toString();
                if (path.isEmpty())
                    continue;
                const auto kind = TableSchema::kindOfFile(path);
                files.append(
                    {list.value(1).toString(), path, kind ? TableSchema::of(*kind).tableName : QString()});
            }
    }
    // With nothing attached, the main file is the only possible source.
    if (files.size() <= 1)
        return QFileInfo(db.databaseName()).fileName();

    QSet<QString> words;
    static const QRegularExpression identifier("[A-Za-z_][A-Za-z0-9_]*");
    // Identifiers are lower-cased, so "Heats", "HEATS" and "heats" all match the heat file by its
    // table or its schema name.
    for (auto it = identifier.globalMatch(sql); it.hasNext();)
        words.insert(it.next().captured().toLower());
    QList<File> named;
    for (const File& f : files)
        if (words.contains(f.schema.toLower()) || (!f.table.isEmpty() && words.contains(f.table.toLower())))
            named.append(f);
    // A statement naming no known file is blamed on all of them until the probe narrows it down.
    if (named.isEmpty())
        named = files;
    if (named.size() > 1) {
        QList<File> unreadable;
        for (const File& f : named) {
            QSqlQuery probe(db);
            // A file of unknown kind has no table name, so its schema table is read instead.
            const QString table = f.table.isEmpty() ? QString("sqlite_master") : f.table;
            if (!probe.exec(QString("SELECT 1 FROM \"%1\".\"%2\" LIMIT 1").arg(f.schema, table)))
                unreadable.append(f);
        }
        // Only a single unreadable file is singled out. Otherwise every candidate is listed,
        // joined by ", ".
        if (unreadable.size() == 1)
            named = unreadable;
    }
    QStringList names;
    for (const File& f : named)
        names << QFileInfo(f.path).fileName();
    return names.join(", ");
}

// What SQLite itself calls a damaged file (cut short, overwritten, no database at all) is said to
// be one, with what the operator can do about it; any other failure is reported as it is.
HkError failure(const QString& what, const QSqlError& error, const QString& source)
{
    constexpr int kSqliteCorrupt = 11;
    constexpr int kSqliteNotADatabase = 26;
    // The low byte of an extended result code is the primary code. For example, 267 & 0xff gives
    // 11, the damaged-file code.
    const int code = error.nativeErrorCode().toInt() & 0xff;
    if (code == kSqliteCorrupt || code == kSqliteNotADatabase)
        return HkError(QString("The table file \"%1\" is damaged (%2).\nRestore it from a copy of the race.")
                           .arg(source, error.databaseText()));
    return HkError(QString("%1 (%2).\n%3").arg(what, error.text(), source));
}

} // namespace

QSqlQuery execSql(const QSqlDatabase& db, const QString& sql, const QVariantList& binds)
{
    QSqlQuery q(db);
    // Forward-only stops Qt from keeping rows already read, because callers only step with next().
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        const QSqlError error = q.lastError();
        throw failure("The race data could not be read", error, sourceOf(db, sql, binds));
    }
    for (const auto& b : binds)
        q.addBindValue(b);
    if (!q.exec()) {
        const QSqlError error = q.lastError();
        // The statement is released before the throw, so the failed query holds nothing on the
        // file.
        q.finish();
        throw failure("The race data could not be stored or read", error, sourceOf(db, sql, binds));
    }
    return q;
}

SqlConnection::SqlConnection(const QString& filePath, bool readOnly)
    : m_name(QString("hk_%1").arg(g_connectionSerial.fetchAndAddRelaxed(1))), m_filePath(filePath)
{
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", m_name);
    db.setDatabaseName(filePath);
    if (readOnly)
        db.setConnectOptions("QSQLITE_OPEN_READONLY");
    if (!db.open()) {
        const QString err = db.lastError().text();
        // The local handle is dropped before removeDatabase, which expects no QSqlDatabase copy of
        // the connection to be in use.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        throw HkError(QString("Cannot open the table file \"%1\" (%2).").arg(filePath, err));
    }
    if (!readOnly) {
        // A rollback journal that is deleted after each commit, together with a full sync, keeps
        // each table file a single file on disk that is complete after every commit.
        exec("PRAGMA journal_mode=DELETE");
        exec("PRAGMA synchronous=FULL");
    }
}

SqlConnection::~SqlConnection()
{
    {
        // The handle lives in its own scope, so it is gone before the connection is removed.
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

QSqlQuery SqlConnection::exec(const QString& sql, const QVariantList& binds) const
{
    return execSql(db(), sql, binds);
}

QVariant SqlConnection::scalar(const QString& sql, const QVariantList& binds) const
{
    QSqlQuery q = exec(sql, binds);
    // A statement returning no row gives an invalid QVariant instead of throwing.
    return q.next() ? q.value(0) : QVariant();
}
