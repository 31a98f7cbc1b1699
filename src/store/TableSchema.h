#pragma once

#include <QList>
#include <QString>
#include <optional>

enum class TableKind { Racers, Heats, Teams, Group };

struct ColumnDef
{
    QString name;
    QString decl; // SQLite column declaration after the name
    int size = 0; // text fields: most characters kept; 0 = not a sized text
};

struct IndexDef
{
    QString name;    // the index name the program selects by
    QString fields;  // "LAST;FIRST"
    QString columns; // SQL column list, with DESC where the index descends
    bool primary = false;
};

// The fixed shape of each of the four race tables: one table per file.
struct TableSchema
{
    TableKind kind;
    QString tableName;
    QString rowId; // the row identity column ("rowid" where the table has none)
    QList<ColumnDef> columns;
    QList<IndexDef> indexes;

    static const TableSchema& of(TableKind kind);
    // "Spring racers.dat", "racers.dat", "Group.dat" ... → the table kind, by the last word of the name.
    static std::optional<TableKind> kindOfFile(const QString& fileName);

    QString createTableSql(const QString& schema = "main") const;
    QStringList createIndexSql(const QString& schema = "main") const;
    // Cut text fields to their size on every write, as the tables always have.
    QStringList createTriggerSql(const QString& schema = "main") const;
    QString descriptorText() const;
};

inline constexpr const char* kTableFormatVersion = "4.00";
