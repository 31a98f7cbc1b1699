#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

// One SQLite connection owned by its object: opened on a file, removed when destroyed.
class SqlConnection
{
public:
    explicit SqlConnection(const QString& filePath, bool readOnly = false);
    ~SqlConnection();
    SqlConnection(const SqlConnection&) = delete;
    SqlConnection& operator=(const SqlConnection&) = delete;

    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }
    const QString& filePath() const { return m_filePath; }

    // Runs one statement; throws HkError naming the file on failure.
    QSqlQuery exec(const QString& sql, const QVariantList& binds = {}) const;
    QVariant scalar(const QString& sql, const QVariantList& binds = {}) const;

private:
    QString m_name;
    QString m_filePath;
};

// Runs sql on db with positional binds; throws HkError on failure.
QSqlQuery execSql(const QSqlDatabase& db, const QString& sql, const QVariantList& binds = {});
