#pragma once

#include "SqlConnection.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <memory>

struct GroupRow
{
    QString G_NAME;
    QString G_NUM;
};

// A group table: rows addressed by position (1 = first in primary order), never by key.
class GroupTable
{
public:
    // On a group table file, with a connection of its own.
    explicit GroupTable(const QString& datPath);
    // On a group table attached to an open connection under the given schema alias.
    GroupTable(const QSqlDatabase& db, const QString& schema);

    int rowCount() const;
    QList<GroupRow> rows() const;
    GroupRow row(int pos) const; // an empty row when there is no such row
    // Writes row pos, first adding blank rows up to it when the table is shorter.
    void setRow(int pos, const QString& gName, const QString& gNum);
    void setName(int pos, const QString& gName);
    void appendRow(const QString& gName, const QString& gNum);

    // The rows a fresh program-level table (and so every new race) starts with.
    void writeTemplateRows();

private:
    QList<qint64> ids() const;
    QString table() const;

    std::unique_ptr<SqlConnection> m_own;
    QSqlDatabase m_db;
    QString m_schema;
};
