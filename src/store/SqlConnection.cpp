#include "SqlConnection.h"

#include "core/HkError.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSqlError>

namespace {
QAtomicInt g_connectionSerial;
}

QSqlQuery execSql(const QSqlDatabase& db, const QString& sql, const QVariantList& binds)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw HkError(QString("The race data could not be read (%1).\n%2")
                          .arg(q.lastError().text(), QFileInfo(db.databaseName()).fileName()));
    for (const auto& b : binds)
        q.addBindValue(b);
    if (!q.exec())
        throw HkError(QString("The race data could not be stored or read (%1).\n%2")
                          .arg(q.lastError().text(), QFileInfo(db.databaseName()).fileName()));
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
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        throw HkError(QString("Cannot open the table file \"%1\" (%2).").arg(filePath, err));
    }
    if (!readOnly) {
        exec("PRAGMA journal_mode=DELETE");
        exec("PRAGMA synchronous=FULL");
    }
}

SqlConnection::~SqlConnection()
{
    {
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
    return q.next() ? q.value(0) : QVariant();
}
