/*
 * RaceStore keeps one SQLite connection per open race. The racers file is the main database, and
 * the heats, teams and group files are attached to it as the schemas heats, teams and grp. Its
 * methods build SQL with bound values and turn rows into RacerRow, HeatRow and TeamRow through
 * readRacer, readHeat and readTeam. These read columns by position, so each query must select them
 * in their order. Transaction objects nest on a depth counter: only the outermost one begins and
 * commits, and an inner unit left without commit makes the outer commit roll back and throw. db()
 * throws until open has succeeded.
 */
#include "RaceStore.h"

#include "RaceOrder.h"
#include "TableFile.h"
#include "core/HkError.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

namespace {

// readRacer reads by offset in exactly this order, and racerColumns emits it. detail() reads its
// heat at column 16 because there are sixteen fields here, so reordering or adding a field shifts
// every such offset.
const QStringList kRacerFields = {"RecordID",     "CAR_NUM", "FIRST", "LAST",     "GROUP1",  "GROUP2",
                                  "GROUP3",       "R_AVG",   "PLACE", "MISC",     "RUNNING", "HEATS_RUN",
                                  "NOT_ASSIGNED", "LANE",    "HEAT",  "Displayed"};

// SQL NULL becomes nullopt; every other value goes through toInt.
std::optional<int> optInt(const QVariant& v)
{
    if (v.isNull())
        return std::nullopt;
    return v.toInt();
}

// An empty value binds a typed NULL, so the column is stored empty rather than 0.
QVariant toVar(const std::optional<int>& v)
{
    return v ? QVariant(*v) : QVariant(QMetaType(QMetaType::Int));
}

// Lists every field but RecordID, in the column order of insertRacer and updateRacer; updateRacer
// appends RecordID for its WHERE. Flags are stored as 1 or 0. NOT_ASSIGNED keeps three states:
// nullopt is NULL, false is 0 and true is 1.
QVariantList racerValues(const RacerRow& r)
{
    return {toVar(r.CAR_NUM),
            r.FIRST,
            r.LAST,
            r.GROUP1,
            r.GROUP2,
            r.GROUP3,
            r.R_AVG,
            r.PLACE,
            r.MISC,
            r.RUNNING ? 1 : 0,
            r.HEATS_RUN,
            r.NOT_ASSIGNED ? QVariant(*r.NOT_ASSIGNED ? 1 : 0) : QVariant(QMetaType(QMetaType::Int)),
            toVar(r.LANE),
            toVar(r.HEAT),
            r.Displayed ? 1 : 0};
}

// Reads RecordID, CAR_NUM, LANE and TIME from four consecutive columns starting at i.
HeatRow readHeat(const QSqlQuery& q, int i)
{
    return {q.value(i).toLongLong(), q.value(i + 1).toInt(), q.value(i + 2).toInt(),
            q.value(i + 3).toDouble()};
}

// n = 3 gives "?, ?, ?"; n = 0 gives no marks at all, which is why callers with an empty id list
// return before querying.
QString placeholders(qsizetype n)
{
    QStringList marks;
    for (qsizetype i = 0; i < n; ++i)
        marks << "?";
    return marks.join(", ");
}

QVariantList idList(const QList<qint64>& ids)
{
    QVariantList out;
    for (qint64 id : ids)
        out << id;
    return out;
}

// An empty text binds NULL, so storeFigures writes an empty PLACE as an empty field.
QVariant textOrNull(const QString& s)
{
    return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s);
}

QVariant boolOrNull(const std::optional<bool>& v)
{
    return v ? QVariant(*v ? 1 : 0) : QVariant(QMetaType(QMetaType::Int));
}

// Every order ends in RecordID, so racers with equal keys keep their order of entry. CarNumber,
// like any value not listed, falls through to the car-number order.
QString orderSql(RacerOrder order)
{
    switch (order) {
    case RacerOrder::Entry:
        return "RecordID";
    case RacerOrder::Speed:
        return RaceOrder::speedSql();
    case RacerOrder::Result:
        return RaceOrder::resultSql();
    case RacerOrder::CarNumber:
        break;
    }
    return "CAR_NUM, RecordID";
}

// Reads GroupN, Team, Runs and T_Avg from column i on; an empty Runs or T_Avg reads as 0 here,
// while teamFigures keeps it empty.
TeamRow readTeam(const QSqlQuery& q, int i)
{
    return {q.value(i).toString(), q.value(i + 1).toString(), q.value(i + 2).toInt(),
            q.value(i + 3).toDouble()};
}

} // namespace

RaceStore::~RaceStore()
{
    close();
}

// The store is closed first, and m_conn is set only at the end. Any step that throws therefore
// leaves no race open and m_raceName unchanged.
void RaceStore::open(const DataFolder& folder, const QString& raceName)
{
    close();
    const QString racers = folder.resolve(fileName(raceName, "racers"));
    const QString heats = folder.resolve(fileName(raceName, "heats"));
    const QString teams = folder.resolve(fileName(raceName, "teams"));
    const QString group = folder.resolve(fileName(raceName, "group"));
    for (const QString& f : {racers, group, teams, heats})
        TableFile::OpenTableFile(f);

    auto conn = std::make_unique<SqlConnection>(racers);
    // File paths travel as bound values, never as SQL text.
    conn->exec("ATTACH DATABASE ? AS heats", {heats});
    conn->exec("ATTACH DATABASE ? AS teams", {teams});
    conn->exec("ATTACH DATABASE ? AS grp", {group});
    // journal_mode applies to one schema at a time, so each attached file is switched to DELETE
    // journaling on its own.
    for (const char* schema : {"heats", "teams", "grp"})
        conn->exec(QString("PRAGMA %1.journal_mode=DELETE").arg(schema));
    // This connection's own writes to the results, counted so that a results file found sound
    // need not be checked again while nothing has touched it (see OpenRaceRepair).
    conn->exec("CREATE TEMP TABLE result_writes (n INTEGER NOT NULL)");
    // A single counter row; the temp table belongs to this connection alone and is gone once it
    // closes.
    conn->exec("INSERT INTO temp.result_writes VALUES (0)");
    // SQLite triggers run for each row, so a statement that deletes five results adds 5 to the
    // counter.
    for (const char* event : {"INSERT", "UPDATE", "DELETE"})
        conn->exec(QString("CREATE TEMP TRIGGER result_write_%1 AFTER %1 ON heats.Heats "
                           "BEGIN UPDATE result_writes SET n = n + 1; END")
                       .arg(event));
    m_conn = std::move(conn);
    m_raceName = raceName;
}

// Resetting the depth and the failed flag means the next open starts outside any transaction.
void RaceStore::close()
{
    m_conn.reset();
    m_soundFiles.clear();
    m_txDepth = 0;
    m_txFailed = false;
}

// Every query reaches the connection through here, so any query on a closed store throws HkError.
QSqlDatabase RaceStore::db() const
{
    if (!m_conn)
        throw HkError("No race is open.");
    return m_conn->db();
}

QSqlQuery RaceStore::exec(const QString& sql, const QVariantList& binds) const
{
    return execSql(db(), sql, binds);
}

// Returns the first column of the first row, or an invalid QVariant when there is no row; callers'
// toInt then reads 0.
QVariant RaceStore::scalar(const QString& sql, const QVariantList& binds) const
{
    QSqlQuery q = exec(sql, binds);
    return q.next() ? q.value(0) : QVariant();
}

// Only the outermost unit issues BEGIN IMMEDIATE, which takes the write lock at once, and clears
// the failed flag. Inner units only raise the depth, e.g. from 1 to 2.
RaceStore::Transaction::Transaction(RaceStore& store) : m_store(store)
{
    if (m_store.m_txDepth == 0) {
        m_store.exec("BEGIN IMMEDIATE");
        m_store.m_txFailed = false;
    }
    ++m_store.m_txDepth;
}

// An inner unit left without commit only lowers the depth and sets the flag, and the outer commit
// then rolls back. At the outermost level ROLLBACK is issued directly rather than through exec, so
// a failed rollback raises nothing from the destructor. The isOpen check covers a store closed
// meanwhile.
RaceStore::Transaction::~Transaction()
{
    if (m_done)
        return;
    // Left without commit: an error is on its way out; the whole unit rolls back.
    m_store.m_txFailed = true;
    m_store.m_soundFiles.clear();
    if (--m_store.m_txDepth == 0 && m_store.isOpen()) {
        QSqlQuery q(m_store.db());
        q.exec("ROLLBACK");
    }
}

// m_done is set before anything can throw, so the destructor does nothing after any commit call,
// and a second commit is a no-op. Inner commits only lower the depth; the outermost one commits
// unless some unit failed. In that case it rolls back and throws, so work that caught an inner
// error and went on is not stored in part.
void RaceStore::Transaction::commit()
{
    if (m_done)
        return;
    m_done = true;
    if (--m_store.m_txDepth == 0) {
        if (m_store.m_txFailed) {
            m_store.m_soundFiles.clear();
            QSqlQuery q(m_store.db());
            q.exec("ROLLBACK");
            throw HkError("The changes were not stored: an earlier step failed.");
        }
        m_store.exec("COMMIT");
    }
}

void RaceStore::FlushAllTables()
{
    if (m_txDepth > 0 || !m_conn)
        return;
    // synchronous=FULL has already written every committed change to disk.
}

// With alias "r" this gives "r.RecordID, r.CAR_NUM, …", which keeps readRacer's offsets in joined
// queries.
QString RaceStore::racerColumns(const QString& alias)
{
    if (alias.isEmpty())
        return kRacerFields.join(", ");
    QStringList out;
    for (const auto& f : kRacerFields)
        out << alias + "." + f;
    return out.join(", ");
}

// Reads the sixteen racer columns from column i on; any nonzero RUNNING, NOT_ASSIGNED or Displayed
// is true, and a NULL NOT_ASSIGNED stays empty.
RacerRow RaceStore::readRacer(const QSqlQuery& q, int i)
{
    RacerRow r;
    r.RecordID = q.value(i).toLongLong();
    r.CAR_NUM = optInt(q.value(i + 1));
    r.FIRST = q.value(i + 2).toString();
    r.LAST = q.value(i + 3).toString();
    r.GROUP1 = q.value(i + 4).toString();
    r.GROUP2 = q.value(i + 5).toString();
    r.GROUP3 = q.value(i + 6).toString();
    r.R_AVG = q.value(i + 7).toDouble();
    r.PLACE = q.value(i + 8).toString();
    r.MISC = q.value(i + 9).toString();
    r.RUNNING = q.value(i + 10).toInt() != 0;
    r.HEATS_RUN = q.value(i + 11).toInt();
    const QVariant na = q.value(i + 12);
    r.NOT_ASSIGNED = na.isNull() ? std::nullopt : std::optional<bool>(na.toInt() != 0);
    r.LANE = optInt(q.value(i + 13));
    r.HEAT = optInt(q.value(i + 14));
    r.Displayed = q.value(i + 15).toInt() != 0;
    return r;
}

// where and orderBy are spliced in as SQL text, so only values may travel in binds.
// firstRunningInSpeedOrder appends its LIMIT through orderBy.
std::vector<RacerRow> RaceStore::selectRacers(const QString& where, const QString& orderBy,
                                              const QVariantList& binds) const
{
    std::vector<RacerRow> out;
    QString sql = QString("SELECT %1 FROM Racers").arg(racerColumns());
    if (!where.isEmpty())
        sql += " WHERE " + where;
    sql += " ORDER BY " + orderBy;
    QSqlQuery q = exec(sql, binds);
    while (q.next())
        out.push_back(readRacer(q));
    return out;
}

std::vector<RacerRow> RaceStore::racers(RacerOrder order) const
{
    return selectRacers(QString(), orderSql(order));
}

std::optional<RacerRow> RaceStore::racer(qint64 recordId) const
{
    QSqlQuery q = exec(QString("SELECT %1 FROM Racers WHERE RecordID = ?").arg(racerColumns()), {recordId});
    if (!q.next())
        return std::nullopt;
    return readRacer(q);
}

// When several racers share a car number, the one entered first is returned.
std::optional<RacerRow> RaceStore::racerByCar(int carNum) const
{
    QSqlQuery q =
        exec(QString("SELECT %1 FROM Racers WHERE CAR_NUM = ? ORDER BY RecordID LIMIT 1").arg(racerColumns()),
             {carNum});
    if (!q.next())
        return std::nullopt;
    return readRacer(q);
}

// RecordID is not bound; the database assigns it, and lastInsertId returns it.
qint64 RaceStore::insertRacer(const RacerRow& r)
{
    QSqlQuery q =
        exec("INSERT INTO Racers (CAR_NUM, FIRST, LAST, GROUP1, GROUP2, GROUP3, R_AVG, PLACE, MISC, "
             "RUNNING, HEATS_RUN, NOT_ASSIGNED, LANE, HEAT, Displayed) "
             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
             racerValues(r));
    return q.lastInsertId().toLongLong();
}

void RaceStore::updateRacer(const RacerRow& r)
{
    QVariantList values = racerValues(r);
    values << r.RecordID;
    exec("UPDATE Racers SET CAR_NUM = ?, FIRST = ?, LAST = ?, GROUP1 = ?, GROUP2 = ?, GROUP3 = ?, R_AVG = ?, "
         "PLACE = ?, MISC = ?, RUNNING = ?, HEATS_RUN = ?, NOT_ASSIGNED = ?, LANE = ?, HEAT = ?, Displayed = "
         "? "
         "WHERE RecordID = ?",
         values);
}

void RaceStore::deleteRacer(qint64 recordId)
{
    exec("DELETE FROM Racers WHERE RecordID = ?", {recordId});
}

int RaceStore::racerCount() const
{
    return scalar("SELECT count(*) FROM Racers").toInt();
}

// tail carries the whole WHERE and ORDER BY part after the table name.
std::vector<HeatRow> RaceStore::selectHeats(const QString& tail, const QVariantList& binds) const
{
    std::vector<HeatRow> out;
    QSqlQuery q = exec("SELECT RecordID, CAR_NUM, LANE, TIME FROM Heats " + tail, binds);
    while (q.next())
        out.push_back(readHeat(q, 0));
    return out;
}

std::vector<HeatRow> RaceStore::heats() const
{
    return selectHeats("ORDER BY CAR_NUM, RecordID");
}

qint64 RaceStore::insertHeat(int carNum, int lane, double time)
{
    QSqlQuery q = exec("INSERT INTO Heats (CAR_NUM, LANE, TIME) VALUES (?, ?, ?)", {carNum, lane, time});
    return q.lastInsertId().toLongLong();
}

// rowid order is the order replaceTeams inserted the teams in.
std::vector<TeamRow> RaceStore::teams() const
{
    std::vector<TeamRow> out;
    QSqlQuery q = exec("SELECT GroupN, Team, Runs, T_Avg FROM Teams ORDER BY rowid");
    while (q.next())
        out.push_back(readTeam(q, 0));
    return out;
}

GroupTable RaceStore::group() const
{
    return GroupTable(db(), "grp");
}

namespace {
const char* const kAwardPlaces = "places";
const char* const kAwardGrouping = "grouping";
const char* const kAwardOnePerRacer = "one per racer";
} // namespace

// Older group files have no Awards table, and then every choice is its default. Values are stored
// as text: unparseable values and unknown keys are skipped, so places "25" leaves places at 3.
AwardSettings RaceStore::awardSettings() const
{
    AwardSettings s;
    if (scalar("SELECT count(*) FROM grp.sqlite_master WHERE type = 'table' AND name = 'Awards'").toInt() ==
        0)
        return s;
    QSqlQuery q = exec("SELECT Setting, Value FROM grp.Awards");
    while (q.next()) {
        const QString key = q.value(0).toString();
        bool ok = false;
        const int value = q.value(1).toString().toInt(&ok);
        if (!ok)
            continue;
        // A value out of range is read as the default, as the settings code's are.
        if (key == kAwardPlaces && value >= 1 && value <= AwardSettings::kMaxPlaces)
            s.places = value;
        else if (key == kAwardGrouping && value >= 0 && value <= 3)
            s.grouping = value;
        else if (key == kAwardOnePerRacer && (value == 0 || value == 1))
            s.oneAwardPerRacer = value == 1;
    }
    return s;
}

// The table is made on the first store; INSERT OR REPLACE overwrites each key, since Setting is
// the primary key. Inside a caller's transaction this unit joins it, so the table and its three
// rows are stored together or not at all.
void RaceStore::storeAwardSettings(const AwardSettings& settings)
{
    Transaction tx(*this);
    exec("CREATE TABLE IF NOT EXISTS grp.Awards (Setting TEXT PRIMARY KEY, Value TEXT)");
    execEach("INSERT OR REPLACE INTO grp.Awards (Setting, Value) VALUES (?, ?)",
             {{kAwardPlaces, QString::number(settings.places)},
              {kAwardGrouping, QString::number(settings.grouping)},
              {kAwardOnePerRacer, settings.oneAwardPerRacer ? "1" : "0"}},
             "The award choices could not be stored (%1).");
    tx.commit();
}

std::vector<RacerRow> RaceStore::racerList(RacerListOrder order) const
{
    return selectRacers(QString(),
                        order == RacerListOrder::ByCarNumber ? "CAR_NUM, RecordID" : "LAST, FIRST, RecordID");
}

// grouping is spliced into the SQL as text, which the range check limits to the digits 1 to 3.
// Each team of that category is joined with the running racers whose GROUPk equals its name,
// sorted by team average, then team name, then result order. Racers who do not compete are dropped
// after the query.
std::vector<TeamReportRow> RaceStore::teamReport(int grouping) const
{
    if (grouping < 1 || grouping > 3)
        throw HkError(QString("There is no grouping %1.").arg(grouping));
    std::vector<TeamReportRow> out;
    QSqlQuery q = exec(QString("SELECT t.GroupN, t.Team, t.Runs, t.T_Avg, %1 FROM Teams t, Racers r "
                               "WHERE t.Team = r.GROUP%2 AND t.GroupN = '%2' AND r.RUNNING "
                               "ORDER BY t.T_Avg, t.Team, %3")
                           .arg(racerColumns("r"))
                           .arg(grouping)
                           .arg(RaceOrder::resultSql("r")));
    while (q.next()) {
        TeamReportRow row{readTeam(q, 0), readRacer(q, 4)};
        if (row.racer.isCompeting())
            out.push_back(std::move(row));
    }
    return out;
}

// An inner join on car number, so a running racer without results gives no row and one with four
// results gives four. The heat starts at column 16, after the sixteen racer columns.
std::vector<DetailRow> RaceStore::detail() const
{
    std::vector<DetailRow> out;
    QSqlQuery q = exec(QString("SELECT %1, h.RecordID, h.CAR_NUM, h.LANE AS Lane_1, h.TIME "
                               "FROM Racers r JOIN Heats h ON r.CAR_NUM = h.CAR_NUM "
                               "WHERE r.RUNNING ORDER BY %2, h.RecordID")
                           .arg(racerColumns("r"), RaceOrder::resultSql("r")));
    while (q.next()) {
        DetailRow row{readRacer(q, 0), readHeat(q, 16)};
        if (row.racer.isCompeting())
            out.push_back(std::move(row));
    }
    return out;
}

// true lists the free racers and false the scheduled ones, fewest heats first; a racer whose
// NOT_ASSIGNED is empty matches neither.
std::vector<RacerRow> RaceStore::assignList(bool notAssigned) const
{
    std::vector<RacerRow> out;
    QSqlQuery q = exec(QString("SELECT %1 FROM Racers WHERE RUNNING = 1 AND NOT_ASSIGNED = ? "
                               "ORDER BY HEATS_RUN, R_AVG, CAR_NUM, RecordID")
                           .arg(racerColumns()),
                       {notAssigned ? 1 : 0});
    while (q.next())
        out.push_back(readRacer(q));
    return out;
}

std::vector<RacerRow> RaceStore::heatSchedule() const
{
    std::vector<RacerRow> out;
    QSqlQuery q = exec(QString("SELECT %1 FROM Racers WHERE HEAT > 0 AND RUNNING = 1 AND NOT_ASSIGNED = 0 "
                               "ORDER BY HEAT, LANE, RecordID")
                           .arg(racerColumns()));
    while (q.next())
        out.push_back(readRacer(q));
    return out;
}

// Lanes come in the order they were recorded, so a lane run twice appears twice.
QList<int> RaceStore::lanesRun(int carNum) const
{
    QList<int> out;
    QSqlQuery q = exec("SELECT LANE FROM Heats WHERE CAR_NUM = ? ORDER BY RecordID", {carNum});
    while (q.next())
        out << q.value(0).toInt();
    return out;
}

// The statement is prepared once and bound by position for each row. The first failing row throws,
// with %1 replaced by the driver's error text, and the rows before it stay written unless a
// surrounding transaction rolls back. An empty list returns before db(), so it does not throw even
// when no race is open.
void RaceStore::execEach(const QString& sql, const std::vector<QVariantList>& rows, const QString& failure)
{
    if (rows.empty())
        return;
    QSqlQuery q(db());
    if (!q.prepare(sql))
        throw HkError(failure.arg(q.lastError().text()));
    for (const QVariantList& values : rows) {
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values[i]);
        if (!q.exec())
            throw HkError(failure.arg(q.lastError().text()));
    }
}

// All four counts come from one pass. A running racer whose NOT_ASSIGNED is empty counts as
// running but as neither free nor scheduled.
RacerCounts RaceStore::racerCounts() const
{
    QSqlQuery q = exec("SELECT count(*), count(CASE WHEN RUNNING = 1 THEN 1 END), "
                       "count(CASE WHEN RUNNING = 1 AND NOT_ASSIGNED = 1 THEN 1 END), "
                       "count(CASE WHEN RUNNING = 1 AND NOT_ASSIGNED = 0 THEN 1 END) FROM Racers");
    RacerCounts c;
    if (q.next()) {
        c.all = q.value(0).toInt();
        c.running = q.value(1).toInt();
        c.free = q.value(2).toInt();
        c.scheduled = q.value(3).toInt();
    }
    return c;
}

// SQLite sorts NULL first, so a racer without a car number makes this 0, as does an empty table.
int RaceStore::firstCarNumber() const
{
    return scalar("SELECT CAR_NUM FROM Racers ORDER BY CAR_NUM, RecordID LIMIT 1").toInt();
}

QSet<int> RaceStore::carNumbersExcept(qint64 recordId) const
{
    QSet<int> taken;
    QSqlQuery q =
        exec("SELECT DISTINCT CAR_NUM FROM Racers WHERE CAR_NUM IS NOT NULL AND RecordID <> ?", {recordId});
    while (q.next())
        taken.insert(q.value(0).toInt());
    return taken;
}

std::optional<RacerRow> RaceStore::firstRunningInSpeedOrder() const
{
    std::vector<RacerRow> r = selectRacers("RUNNING = 1", RaceOrder::speedSql() + " LIMIT 1");
    if (r.empty())
        return std::nullopt;
    return r.front();
}

std::vector<RacerRow> RaceStore::runningInSpeedOrder() const
{
    return selectRacers("RUNNING = 1", RaceOrder::speedSql());
}

// nullopt sets the flag on every racer.
void RaceStore::setRunning(std::optional<qint64> recordId, bool running)
{
    if (recordId)
        exec("UPDATE Racers SET RUNNING = ? WHERE RecordID = ?", {running ? 1 : 0, *recordId});
    else
        exec("UPDATE Racers SET RUNNING = ?", {running ? 1 : 0});
}

void RaceStore::renameRacer(qint64 recordId, const QString& first, const QString& last)
{
    exec("UPDATE Racers SET FIRST = ?, LAST = ? WHERE RecordID = ?", {first, last, recordId});
}

void RaceStore::deleteRacers(const std::vector<qint64>& recordIds)
{
    std::vector<QVariantList> rows;
    rows.reserve(recordIds.size());
    for (qint64 id : recordIds)
        rows.push_back({id});
    execEach("DELETE FROM Racers WHERE RecordID = ?", rows, "The standings could not be stored (%1).");
}

// A racer missing a car number or a first name is deleted only when no result carries its car
// number. With an empty car number the NOT EXISTS always holds, because NULL equals nothing. trim
// strips only spaces. Returns the number of racers deleted.
int RaceStore::deleteIncompleteRacers()
{
    QSqlQuery q = exec("DELETE FROM Racers WHERE (CAR_NUM IS NULL OR trim(CAST(CAR_NUM AS TEXT), ' ') = '' "
                       "OR FIRST IS NULL OR trim(FIRST, ' ') = '') "
                       "AND NOT EXISTS (SELECT 1 FROM Heats h WHERE h.CAR_NUM = Racers.CAR_NUM)");
    return q.numRowsAffected();
}

void RaceStore::deleteNamelessCarZero()
{
    exec("DELETE FROM Racers WHERE CAR_NUM = 0 AND COALESCE(FIRST, '') = '' AND COALESCE(LAST, '') = ''");
}

// Results are matched by car number alone: every result carrying oldCar moves to newCar.
void RaceStore::renumberCar(qint64 recordId, int newCar, std::optional<int> oldCar)
{
    exec("UPDATE Racers SET CAR_NUM = ? WHERE RecordID = ?", {newCar, recordId});
    if (oldCar)
        exec("UPDATE Heats SET CAR_NUM = ? WHERE CAR_NUM = ?", {newCar, *oldCar});
}

void RaceStore::storeFigures(const std::vector<RacerFigures>& figures)
{
    std::vector<QVariantList> rows;
    rows.reserve(figures.size());
    for (const RacerFigures& f : figures)
        rows.push_back({f.R_AVG, f.HEATS_RUN, textOrNull(f.PLACE), f.RecordID});
    execEach("UPDATE Racers SET R_AVG = ?, HEATS_RUN = ?, PLACE = ? WHERE RecordID = ?", rows,
             "The standings could not be stored (%1).");
}

// min over no rows is NULL, which comes back as nullopt.
std::optional<int> RaceStore::lowestScheduledHeat() const
{
    const QVariant v =
        scalar("SELECT min(HEAT) FROM Racers WHERE HEAT > 0 AND RUNNING = 1 AND NOT_ASSIGNED = 0");
    return v.isNull() ? std::nullopt : std::optional<int>(v.toInt());
}

std::optional<int> RaceStore::highestScheduledHeat() const
{
    const QVariant v =
        scalar("SELECT max(HEAT) FROM Racers WHERE HEAT > 0 AND RUNNING = 1 AND NOT_ASSIGNED = 0");
    return v.isNull() ? std::nullopt : std::optional<int>(v.toInt());
}

std::vector<RacerRow> RaceStore::scheduledInHeat(int heat) const
{
    return selectRacers("HEAT = ? AND RUNNING = 1 AND NOT_ASSIGNED = 0", "LANE, RecordID", {heat});
}

// Does in one query what lowestScheduledHeat followed by scheduledInHeat would do.
std::vector<RacerRow> RaceStore::lowestScheduledHeatRacers() const
{
    return selectRacers("RUNNING = 1 AND NOT_ASSIGNED = 0 AND HEAT = (SELECT min(HEAT) FROM Racers WHERE "
                        "HEAT > 0 AND RUNNING = 1 AND NOT_ASSIGNED = 0)",
                        "LANE, RecordID");
}

// The same racers as scheduledInHeat, but in speed order.
std::vector<RacerRow> RaceStore::onDeck(int heat) const
{
    return selectRacers("HEAT = ? AND RUNNING = 1 AND NOT_ASSIGNED = 0", RaceOrder::speedSql(), {heat});
}

// Counts every racer with that heat and lane and NOT_ASSIGNED 0, whether running or not.
int RaceStore::scheduledInHeatLane(int heat, int lane) const
{
    return scalar("SELECT count(*) FROM Racers WHERE HEAT = ? AND LANE = ? AND NOT_ASSIGNED = 0",
                  {heat, lane})
        .toInt();
}

std::vector<RacerRow> RaceStore::waitingRacers(const QList<qint64>& recordIds) const
{
    if (recordIds.isEmpty())
        return {};
    return selectRacers("NOT_ASSIGNED = 0 AND RecordID IN (" + placeholders(recordIds.size()) + ")",
                        "RecordID", idList(recordIds));
}

// The flag is spliced in as the literal 1 or 0; the ids are bound.
void RaceStore::markDisplayed(const QList<qint64>& recordIds, bool shown)
{
    if (recordIds.isEmpty())
        return;
    exec(QString("UPDATE Racers SET Displayed = %1 WHERE RecordID IN (%2)")
             .arg(shown ? 1 : 0)
             .arg(placeholders(recordIds.size())),
         idList(recordIds));
}

void RaceStore::clearDisplayedOfHeat(int heat)
{
    exec("UPDATE Racers SET Displayed = 0 WHERE RUNNING = 1 AND NOT_ASSIGNED = 0 AND HEAT = ?", {heat});
}

void RaceStore::storeSchedule(const std::vector<ScheduleEntry>& entries)
{
    std::vector<QVariantList> rows;
    rows.reserve(entries.size());
    for (const ScheduleEntry& e : entries)
        rows.push_back({toVar(e.LANE), toVar(e.HEAT), boolOrNull(e.NOT_ASSIGNED), e.RecordID});
    execEach("UPDATE Racers SET LANE = ?, HEAT = ?, NOT_ASSIGNED = ? WHERE RecordID = ?", rows,
             "The heat order could not be stored (%1).");
}

// Reverses the heat numbers of racers not running; an empty RUNNING counts as not running. With
// heats = 5, heat 1 becomes 5, 2 becomes 4 and 5 becomes 1. Returns the number of racers changed.
int RaceStore::renumberStaleHeats(int heats)
{
    return exec("UPDATE Racers SET HEAT = ? + 1 - HEAT WHERE HEAT IS NOT NULL AND RUNNING IS NOT 1", {heats})
        .numRowsAffected();
}

void RaceStore::unscheduleAll()
{
    exec("UPDATE Racers SET LANE = NULL, HEAT = NULL, NOT_ASSIGNED = 1");
}

bool RaceStore::heatsExist() const
{
    return scalar("SELECT EXISTS (SELECT 1 FROM Heats)").toInt() != 0;
}

int RaceStore::heatCount() const
{
    return scalar("SELECT count(*) FROM Heats").toInt();
}

std::vector<HeatRow> RaceStore::heatsInOrderRecorded() const
{
    return selectHeats("ORDER BY RecordID");
}

std::vector<HeatRow> RaceStore::resultsOfCar(int carNum) const
{
    return selectHeats("WHERE CAR_NUM = ? ORDER BY RecordID", {carNum});
}

std::vector<HeatRow> RaceStore::carResults() const
{
    return selectHeats("WHERE CAR_NUM IS NOT NULL ORDER BY CAR_NUM, RecordID");
}

// The subquery takes the newest count results; each is then compared with the newest result of its
// car across the whole table. With count 3 and car 12 owning results 40 and 55 among them, 55 is
// its latest and 40 is not. A result with an empty car number compares as NULL, which reads as
// false. The newest comes first.
std::vector<RecentResult> RaceStore::latestResults(int count) const
{
    std::vector<RecentResult> out;
    QSqlQuery q =
        exec("SELECT h.RecordID, h.CAR_NUM, h.LANE, h.TIME, "
             "h.RecordID = (SELECT max(x.RecordID) FROM Heats x WHERE x.CAR_NUM = h.CAR_NUM) "
             "FROM (SELECT RecordID, CAR_NUM, LANE, TIME FROM Heats ORDER BY RecordID DESC LIMIT ?) h "
             "ORDER BY h.RecordID DESC",
             {count});
    while (q.next())
        out.push_back({readHeat(q, 0), q.value(4).toInt() != 0});
    return out;
}

// RecordID and LANE are selected as 0, so each row carries a car and its lowest positive time
// among the results recorded before recordId. Cars with no such time are absent.
std::vector<HeatRow> RaceStore::fastestTimesBefore(qint64 recordId) const
{
    std::vector<HeatRow> out;
    QSqlQuery q = exec("SELECT 0, CAR_NUM, 0, min(TIME) FROM Heats WHERE RecordID < ? AND TIME > 0 "
                       "AND CAR_NUM IS NOT NULL GROUP BY CAR_NUM ORDER BY CAR_NUM",
                       {recordId});
    while (q.next())
        out.push_back(readHeat(q, 0));
    return out;
}

// With neither filter every result is counted.
int RaceStore::resultCount(std::optional<int> carNum, std::optional<int> lane) const
{
    QStringList where;
    QVariantList binds;
    if (carNum) {
        where << "CAR_NUM = ?";
        binds << *carNum;
    }
    if (lane) {
        where << "LANE = ?";
        binds << *lane;
    }
    QString sql = "SELECT count(*) FROM Heats";
    if (!where.isEmpty())
        sql += " WHERE " + where.join(" AND ");
    return scalar(sql, binds).toInt();
}

void RaceStore::deleteResultsOfCar(int carNum)
{
    exec("DELETE FROM Heats WHERE CAR_NUM = ?", {carNum});
}

// Deletes that car's earliest result in that lane, and nothing when it has none there.
void RaceStore::deleteFirstResult(int carNum, int lane)
{
    exec("DELETE FROM Heats WHERE RecordID = (SELECT RecordID FROM Heats WHERE CAR_NUM = ? AND LANE = ? "
         "ORDER BY RecordID LIMIT 1)",
         {carNum, lane});
}

// A running racer counts as its heats run plus one when scheduled, because NOT_ASSIGNED = 0
// evaluates to 1. For racers at 3, at 2 and scheduled, and at 2, the most is 3 and one racer is
// behind. Racers whose NOT_ASSIGNED is empty take no part, and with none left the result is 0.
int RaceStore::runningCarsBehind() const
{
    return scalar("SELECT count(*) FROM Racers r, (SELECT max(HEATS_RUN + (NOT_ASSIGNED = 0)) AS most FROM "
                  "Racers WHERE RUNNING = 1 AND NOT_ASSIGNED IS NOT NULL) m WHERE r.RUNNING = 1 AND "
                  "r.NOT_ASSIGNED IS NOT NULL AND r.HEATS_RUN + (r.NOT_ASSIGNED = 0) < m.most")
        .toInt();
}

int RaceStore::deleteResultsInLane(int lane)
{
    return exec("DELETE FROM Heats WHERE LANE = ?", {lane}).numRowsAffected();
}

// Numbers each car's results in recorded order. n = 2 deletes every car's second result, and cars
// with fewer results are untouched.
void RaceStore::deleteNthResultOfEachCar(int n)
{
    exec("DELETE FROM Heats WHERE RecordID IN (SELECT RecordID FROM (SELECT RecordID, "
         "row_number() OVER (PARTITION BY CAR_NUM ORDER BY RecordID) AS nth FROM Heats) "
         "WHERE nth = ?)",
         {n});
}

// Every racer becomes free again, and team rows stay with their figures zeroed. These are three
// statements; only a caller's Transaction makes them one unit.
void RaceStore::clearAllHeatData()
{
    // The schedule itself (LANE, HEAT) stays.
    exec("UPDATE Racers SET R_AVG = 0, HEATS_RUN = 0, PLACE = NULL, NOT_ASSIGNED = 1");
    exec("UPDATE Teams SET T_Avg = 0, Runs = 0");
    exec("DELETE FROM Heats");
}

// An empty Runs or T_Avg stays empty here, unlike in teams().
std::vector<TeamFigures> RaceStore::teamFigures() const
{
    std::vector<TeamFigures> out;
    QSqlQuery q = exec("SELECT GroupN, Team, Runs, T_Avg FROM Teams ORDER BY rowid");
    while (q.next()) {
        TeamFigures t{q.value(0).toString(), q.value(1).toString(), std::nullopt, std::nullopt};
        if (!q.value(2).isNull())
            t.Runs = q.value(2).toInt();
        if (!q.value(3).isNull())
            t.T_Avg = q.value(3).toDouble();
        out.push_back(t);
    }
    return out;
}

namespace {

// Runs then T_Avg, each an empty value bound as a typed NULL; replaceTeams and updateTeamFigures
// both rely on this order.
QVariantList teamValues(const TeamFigures& t)
{
    return {t.Runs ? QVariant(*t.Runs) : QVariant(QMetaType(QMetaType::Int)),
            t.T_Avg ? QVariant(*t.T_Avg) : QVariant(QMetaType(QMetaType::Double))};
}

} // namespace

// The rowid order of the new rows is the vector's order, which teams() and teamFigures() read
// back. An empty vector leaves the table empty.
void RaceStore::replaceTeams(const std::vector<TeamFigures>& teams)
{
    exec("DELETE FROM Teams");
    std::vector<QVariantList> rows;
    rows.reserve(teams.size());
    for (const TeamFigures& t : teams)
        rows.push_back(QVariantList{t.GroupN, t.Team} + teamValues(t));
    execEach("INSERT INTO Teams (GroupN, Team, Runs, T_Avg) VALUES (?, ?, ?, ?)", rows,
             "The standings could not be stored (%1).");
}

// When no row has that category and team, nothing changes.
void RaceStore::updateTeamFigures(const TeamFigures& team)
{
    exec("UPDATE Teams SET Runs = ?, T_Avg = ? WHERE GroupN = ? AND Team = ?",
         teamValues(team) + QVariantList{team.GroupN, team.Team});
}

// Returns true only when a row was added; a new team starts at 0 runs and average 0, not empty.
bool RaceStore::addTeamIfMissing(const QString& groupN, const QString& team)
{
    if (scalar("SELECT count(*) FROM Teams WHERE GroupN = ? AND Team = ?", {groupN, team}).toInt() > 0)
        return false;
    exec("INSERT INTO Teams (GroupN, Team, Runs, T_Avg) VALUES (?, ?, 0, 0)", {groupN, team});
    return true;
}

// Appends the rows of another race's racer or heat file to this race's table. RecordID is not
// copied, so every appended row gets a new one here.
void RaceStore::appendRaceFile(TableKind table, const QString& sourcePath)
{
    const bool racers = table == TableKind::Racers;
    if (!racers && table != TableKind::Heats)
        throw HkError("Only the racer and heat tables of a race can be joined.");
    const QString name = racers ? "Racers" : "Heats";
    const QString columns =
        racers ? "CAR_NUM, FIRST, LAST, GROUP1, GROUP2, GROUP3, R_AVG, PLACE, MISC, RUNNING, "
                 "HEATS_RUN, NOT_ASSIGNED, LANE, HEAT, Displayed"
               : "CAR_NUM, LANE, TIME";
    if (!QFileInfo::exists(sourcePath))
        throw HkError(QString("The race file \"%1\" is missing. Nothing was joined.").arg(sourcePath));
    SqlConnection source(sourcePath, true);
    // A damaged source would give some of its rows and no word: it is checked whole first.
    auto damaged = [&](const QString& why) {
        return HkError(QString("The table file \"%1\" is damaged: %2.\nNothing was joined; restore it from a "
                               "copy of the race.")
                           .arg(QDir::toNativeSeparators(sourcePath), why));
    };
    // The table name is matched without regard to letter case.
    if (source
            .scalar("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE",
                    {name})
            .toInt() == 0)
        throw damaged(QString("it holds no %1 table").arg(name));
    // Rows are read until three findings are gathered; a sound file reports exactly the single
    // line "ok".
    QStringList problems;
    for (QSqlQuery check = source.exec("PRAGMA quick_check"); check.next() && problems.size() < 3;)
        for (const QString& line : check.value(0).toString().split('\n', Qt::SkipEmptyParts))
            if (!line.startsWith("***")) // the heading of each file's findings
                problems << line;
    if (problems != QStringList{"ok"})
        throw damaged(problems.join("; "));
    // Rows are appended in car-number order, then order of entry.
    QSqlQuery read = source.exec(QString("SELECT %1 FROM %2 ORDER BY CAR_NUM, RecordID").arg(columns, name));
    // Counted from the column list: 15 for racers, 3 for heats.
    const int n = columns.count(',') + 1;
    const QString targetFile = fileName(raceName(), name.toLower());
    auto writeFailed = [&](const QSqlQuery& q) {
        return HkError(
            QString("The joined race could not be written (%1).\n%2").arg(q.lastError().text(), targetFile));
    };
    QSqlQuery write(db());
    if (!write.prepare(QString("INSERT INTO %1 (%2) VALUES (%3)").arg(name, columns, placeholders(n))))
        throw writeFailed(write);
    // The first row that fails throws; the rows before it stay unless a surrounding transaction
    // rolls back.
    while (read.next()) {
        for (int i = 0; i < n; ++i)
            write.bindValue(i, read.value(i));
        if (!write.exec())
            throw writeFailed(write);
    }
}

// VACUUM INTO writes a compacted copy of the whole source database to `to`, whose path is bound as
// a value; SQLite requires that target to be absent or empty.
void RaceStore::copyTableFile(const QString& from, const QString& to)
{
    SqlConnection source(from, true);
    source.exec("VACUUM INTO ?", {to});
}
