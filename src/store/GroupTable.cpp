/*
 * Reads and writes a group table by row position, either through a connection opened on the file
 * itself or through an open connection under a schema alias. Every query names the table as the
 * schema followed by ".Groups". Positions count from 1 in _RecordID order: row loads all rows and
 * indexes into them, and setRow maps the position to its record id.
 */
#include "GroupTable.h"

#include "TableFile.h"

GroupTable::GroupTable(const QString& datPath)
{
    TableFile::OpenTableFile(datPath);
    m_own = std::make_unique<SqlConnection>(datPath);
    m_db = m_own->db();
    m_schema = "main";
}

GroupTable::GroupTable(const QSqlDatabase& db, const QString& schema) : m_db(db), m_schema(schema) {}

QString GroupTable::table() const
{
    return m_schema + ".Groups";
}

QList<qint64> GroupTable::ids() const
{
    QList<qint64> out;
    QSqlQuery q = execSql(m_db, QString("SELECT _RecordID FROM %1 ORDER BY _RecordID").arg(table()));
    while (q.next())
        out << q.value(0).toLongLong();
    return out;
}

int GroupTable::rowCount() const
{
    QSqlQuery q = execSql(m_db, QString("SELECT count(*) FROM %1").arg(table()));
    // A query that yields no row counts as 0 rows.
    return q.next() ? q.value(0).toInt() : 0;
}

QList<GroupRow> GroupTable::rows() const
{
    QList<GroupRow> out;
    QSqlQuery q = execSql(m_db, QString("SELECT G_NAME, G_NUM FROM %1 ORDER BY _RecordID").arg(table()));
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString()});
    return out;
}

GroupRow GroupTable::row(int pos) const
{
    const QList<GroupRow> all = rows();
    if (pos < 1 || pos > all.size())
        return {};
    return all[pos - 1];
}

void GroupTable::appendRow(const QString& gName, const QString& gNum)
{
    execSql(m_db, QString("INSERT INTO %1 (G_NAME, G_NUM) VALUES (?, ?)").arg(table()), {gName, gNum});
}

void GroupTable::setRow(int pos, const QString& gName, const QString& gNum)
{
    QList<qint64> all = ids();
    // A table of 2 rows given pos 4 gets two blank rows. The ids are read again after each insert
    // so that the new record ids are seen.
    while (all.size() < pos) {
        appendRow(QString(), QString());
        all = ids();
    }
    execSql(m_db, QString("UPDATE %1 SET G_NAME = ?, G_NUM = ? WHERE _RecordID = ?").arg(table()),
            {gName, gNum, all[pos - 1]});
}

void GroupTable::setName(int pos, const QString& gName)
{
    // G_NUM is kept by reading the row first. A missing row gives an empty G_NUM, and setRow then
    // extends the table with blank rows.
    setRow(pos, gName, row(pos).G_NUM);
}

void GroupTable::writeTemplateRows()
{
    appendRow("GroupA", QString());
    appendRow("GroupB", QString());
    appendRow("GroupC", QString());
    appendRow("Pinewood", QString());
    appendRow("1JGoFYNA", "N");
}
