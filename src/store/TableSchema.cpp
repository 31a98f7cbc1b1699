/*
 * Holds the fixed column and index lists of the four race tables, built once and shared through
 * TableSchema::of. From a schema it generates the SQL that TableFile runs: the table, its
 * non-primary indexes, and triggers that cut sized text to length. It also generates the
 * descriptor text written beside each file. kindOfFile maps a file name to one of the four kinds
 * by the name's last word.
 */
#include "TableSchema.h"

#include <QFileInfo>
#include <QStringList>

namespace {

// A size above zero marks a text column to be cut by the triggers. Here FIRST and LAST keep 15
// characters and MISC keeps 35.
TableSchema makeRacers()
{
    TableSchema s{TableKind::Racers, "Racers", "RecordID", {}, {}};
    s.columns = {
        {"RecordID", "INTEGER PRIMARY KEY AUTOINCREMENT", 0},
        {"CAR_NUM", "INTEGER", 0},
        {"FIRST", "TEXT", 15},
        {"LAST", "TEXT", 15},
        {"GROUP1", "TEXT", 5},
        {"GROUP2", "TEXT", 5},
        {"GROUP3", "TEXT", 5},
        {"R_AVG", "REAL DEFAULT 0", 0},
        {"PLACE", "TEXT", 4},
        {"MISC", "TEXT", 35},
        {"RUNNING", "INTEGER", 0},
        {"HEATS_RUN", "INTEGER DEFAULT 0", 0},
        {"NOT_ASSIGNED", "INTEGER DEFAULT 1", 0},
        {"LANE", "INTEGER", 0},
        {"HEAT", "INTEGER", 0},
        {"Displayed", "INTEGER DEFAULT 0", 0},
    };
    // The primary entry stands for the table's own key. No CREATE INDEX is made for it, but it is
    // listed in the descriptor.
    s.indexes = {
        {"TRacersIndex1", "RecordID", "RecordID", true},
        {"CAR_NUM", "CAR_NUM", "CAR_NUM", false},
        {"NAME", "LAST;FIRST", "LAST, FIRST", false},
        {"AVGSPEED", "RUNNING;NOT_ASSIGNED;R_AVG", "RUNNING, NOT_ASSIGNED, R_AVG", false},
        {"Place", "RUNNING;HEATS_RUN;R_AVG", "RUNNING DESC, HEATS_RUN DESC, R_AVG", false},
    };
    return s;
}

TableSchema makeHeats()
{
    TableSchema s{TableKind::Heats, "Heats", "RecordID", {}, {}};
    s.columns = {
        {"RecordID", "INTEGER PRIMARY KEY AUTOINCREMENT", 0},
        {"CAR_NUM", "INTEGER", 0},
        {"LANE", "INTEGER", 0},
        {"TIME", "REAL", 0},
    };
    s.indexes = {
        {"THeatsIndex1", "RecordID", "RecordID", true},
        {"Car_Num", "CAR_NUM", "CAR_NUM", false},
        {"lane", "LANE", "LANE", false},
    };
    return s;
}

// Teams has no key column of its own, so its triggers find the row through SQLite's implicit
// rowid.
TableSchema makeTeams()
{
    TableSchema s{TableKind::Teams, "Teams", "rowid", {}, {}};
    s.columns = {
        {"GroupN", "TEXT", 1},
        {"Team", "TEXT", 5},
        {"Runs", "INTEGER DEFAULT 0", 0},
        {"T_Avg", "REAL DEFAULT 0", 0},
    };
    s.indexes = {
        {"GroupNTeam", "GroupN;Team", "GroupN, Team", false},
    };
    return s;
}

TableSchema makeGroup()
{
    TableSchema s{TableKind::Group, "Groups", "_RecordID", {}, {}};
    s.columns = {
        {"_RecordID", "INTEGER PRIMARY KEY AUTOINCREMENT", 0},
        {"G_NAME", "TEXT", 8},
        {"G_NUM", "TEXT", 1},
    };
    s.indexes = {
        {"TGroupIndex1", "_RecordID", "_RecordID", true},
    };
    return s;
}

} // namespace

// Each schema is built on first use and kept for the life of the program. The return after the
// switch only serves enum values outside the four kinds.
const TableSchema& TableSchema::of(TableKind kind)
{
    static const TableSchema racers = makeRacers();
    static const TableSchema heats = makeHeats();
    static const TableSchema teams = makeTeams();
    static const TableSchema group = makeGroup();
    switch (kind) {
    case TableKind::Racers:
        return racers;
    case TableKind::Heats:
        return heats;
    case TableKind::Teams:
        return teams;
    case TableKind::Group:
        return group;
    }
    return racers;
}

// completeBaseName drops only the last extension, and the text after the last space decides.
// "Spring Racers.dat" becomes "spring racers" and then "racers". A name without spaces is used
// whole.
std::optional<TableKind> TableSchema::kindOfFile(const QString& fileName)
{
    QString base = QFileInfo(fileName).completeBaseName().toLower();
    const int space = base.lastIndexOf(' ');
    if (space >= 0)
        base = base.mid(space + 1);
    if (base == "racers")
        return TableKind::Racers;
    if (base == "heats")
        return TableKind::Heats;
    if (base == "teams")
        return TableKind::Teams;
    if (base == "group")
        return TableKind::Group;
    return std::nullopt;
}

// With the default schema "main", Heats gives "CREATE TABLE IF NOT EXISTS main.Heats (RecordID
// INTEGER PRIMARY KEY AUTOINCREMENT, CAR_NUM INTEGER, LANE INTEGER, TIME REAL)".
QString TableSchema::createTableSql(const QString& schema) const
{
    QStringList cols;
    for (const auto& c : columns)
        cols << c.name + " " + c.decl;
    return QString("CREATE TABLE IF NOT EXISTS %1.%2 (%3)").arg(schema, tableName, cols.join(", "));
}

// The index name is quoted because it may equal a column name, as "CAR_NUM" does.
QStringList TableSchema::createIndexSql(const QString& schema) const
{
    QStringList out;
    for (const auto& i : indexes) {
        if (i.primary)
            continue;
        out << QString("CREATE INDEX IF NOT EXISTS %1.\"%2\" ON %3 (%4)")
                   .arg(schema, i.name, tableName, i.columns);
    }
    return out;
}

// For Groups this gives "G_NAME = substr(G_NAME, 1, 8), G_NUM = substr(G_NUM, 1, 1)" with
// "length(NEW.G_NAME) > 8 OR length(NEW.G_NUM) > 1". Heats has no sized column and gets no
// triggers. The update inside the trigger leaves no field over its size, so a further firing's
// WHEN is false.
QStringList TableSchema::createTriggerSql(const QString& schema) const
{
    QStringList sets, whens;
    for (const auto& c : columns) {
        if (c.size <= 0)
            continue;
        sets << QString("%1 = substr(%1, 1, %2)").arg(c.name).arg(c.size);
        whens << QString("length(NEW.%1) > %2").arg(c.name).arg(c.size);
    }
    if (sets.isEmpty())
        return {};
    const QString body =
        QString("BEGIN UPDATE %1 SET %2 WHERE %3 = NEW.%3; END").arg(tableName, sets.join(", "), rowId);
    const QString when = whens.join(" OR ");
    return {
        QString("CREATE TRIGGER IF NOT EXISTS %1.%2_cut_insert AFTER INSERT ON %2 WHEN %3 %4")
            .arg(schema, tableName, when, body),
        QString("CREATE TRIGGER IF NOT EXISTS %1.%2_cut_update AFTER UPDATE ON %2 WHEN %3 %4")
            .arg(schema, tableName, when, body),
    };
}

// One line per index, with the SQL column list after the name. Racers writes "index=NAME;LAST,
// FIRST" and "index=TRacersIndex1;RecordID;primary".
QString TableSchema::descriptorText() const
{
    QStringList lines;
    lines << QString("version=%1").arg(kTableFormatVersion);
    lines << "table=" + tableName;
    for (const auto& i : indexes)
        lines << QString("index=%1;%2%3").arg(i.name, i.columns, i.primary ? ";primary" : "");
    return lines.join("\n") + "\n";
}
