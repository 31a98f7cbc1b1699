#include "RaceStore.h"

#include "TableFile.h"
#include "core/HkError.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <QStringList>

namespace {

const QStringList kRacerFields = {"RecordID",     "CAR_NUM", "FIRST", "LAST",     "GROUP1",  "GROUP2",
                                  "GROUP3",       "R_AVG",   "PLACE", "MISC",     "RUNNING", "HEATS_RUN",
                                  "NOT_ASSIGNED", "LANE",    "HEAT",  "Displayed"};

std::optional<int> optInt(const QVariant& v)
{
    if (v.isNull())
        return std::nullopt;
    return v.toInt();
}

QVariant toVar(const std::optional<int>& v)
{
    return v ? QVariant(*v) : QVariant(QMetaType(QMetaType::Int));
}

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

HeatRow readHeat(const QSqlQuery& q, int i)
{
    return {q.value(i).toLongLong(), q.value(i + 1).toInt(), q.value(i + 2).toInt(),
            q.value(i + 3).toDouble()};
}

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
    for (const char* schema : {"heats", "teams", "grp"})
        conn->exec(QString("PRAGMA %1.journal_mode=DELETE").arg(schema));
    m_conn = std::move(conn);
    m_raceName = raceName;
}

void RaceStore::close()
{
    m_conn.reset();
    m_txDepth = 0;
    m_txFailed = false;
}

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

QVariant RaceStore::scalar(const QString& sql, const QVariantList& binds) const
{
    QSqlQuery q = exec(sql, binds);
    return q.next() ? q.value(0) : QVariant();
}

RaceStore::Transaction::Transaction(RaceStore& store) : m_store(store)
{
    if (m_store.m_txDepth == 0) {
        m_store.exec("BEGIN IMMEDIATE");
        m_store.m_txFailed = false;
    }
    ++m_store.m_txDepth;
}

RaceStore::Transaction::~Transaction()
{
    if (m_done)
        return;
    // Left without commit: an error is on its way out; the whole unit rolls back.
    m_store.m_txFailed = true;
    if (--m_store.m_txDepth == 0 && m_store.isOpen()) {
        QSqlQuery q(m_store.db());
        q.exec("ROLLBACK");
    }
}

void RaceStore::Transaction::commit()
{
    if (m_done)
        return;
    m_done = true;
    if (--m_store.m_txDepth == 0) {
        if (m_store.m_txFailed) {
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

QString RaceStore::racerColumns(const QString& alias)
{
    if (alias.isEmpty())
        return kRacerFields.join(", ");
    QStringList out;
    for (const auto& f : kRacerFields)
        out << alias + "." + f;
    return out.join(", ");
}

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

std::vector<RacerRow> RaceStore::racers(const QString& orderBy) const
{
    std::vector<RacerRow> out;
    QSqlQuery q = exec(QString("SELECT %1 FROM Racers ORDER BY %2").arg(racerColumns(), orderBy));
    while (q.next())
        out.push_back(readRacer(q));
    return out;
}

std::optional<RacerRow> RaceStore::racer(qint64 recordId) const
{
    QSqlQuery q = exec(QString("SELECT %1 FROM Racers WHERE RecordID = ?").arg(racerColumns()), {recordId});
    if (!q.next())
        return std::nullopt;
    return readRacer(q);
}

std::optional<RacerRow> RaceStore::racerByCar(int carNum) const
{
    QSqlQuery q =
        exec(QString("SELECT %1 FROM Racers WHERE CAR_NUM = ? ORDER BY RecordID LIMIT 1").arg(racerColumns()),
             {carNum});
    if (!q.next())
        return std::nullopt;
    return readRacer(q);
}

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

std::vector<HeatRow> RaceStore::heats() const
{
    std::vector<HeatRow> out;
    QSqlQuery q = exec("SELECT RecordID, CAR_NUM, LANE, TIME FROM Heats ORDER BY CAR_NUM, RecordID");
    while (q.next())
        out.push_back(readHeat(q, 0));
    return out;
}

qint64 RaceStore::insertHeat(int carNum, int lane, double time)
{
    QSqlQuery q = exec("INSERT INTO Heats (CAR_NUM, LANE, TIME) VALUES (?, ?, ?)", {carNum, lane, time});
    return q.lastInsertId().toLongLong();
}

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

std::vector<RacerRow> RaceStore::racerList(RacerListOrder order) const
{
    return racers(order == RacerListOrder::ByCarNumber ? "CAR_NUM, RecordID" : "LAST, FIRST, RecordID");
}

std::vector<TeamReportRow> RaceStore::teamReport(int grouping) const
{
    if (grouping < 1 || grouping > 3)
        throw HkError(QString("There is no grouping %1.").arg(grouping));
    std::vector<TeamReportRow> out;
    QSqlQuery q = exec(QString("SELECT t.GroupN, t.Team, t.Runs, t.T_Avg, %1 FROM Teams t, Racers r "
                               "WHERE t.Team = r.GROUP%2 AND t.GroupN = '%2' AND r.RUNNING "
                               "AND COALESCE(r.FIRST, '') NOT LIKE '.%' "
                               "ORDER BY t.T_Avg, t.Team, r.HEATS_RUN DESC, r.R_AVG, t.rowid, r.RecordID")
                           .arg(racerColumns("r"))
                           .arg(grouping));
    while (q.next())
        out.push_back({readTeam(q, 0), readRacer(q, 4)});
    return out;
}

std::vector<DetailRow> RaceStore::detail() const
{
    std::vector<DetailRow> out;
    QSqlQuery q = exec(QString("SELECT %1, h.RecordID, h.CAR_NUM, h.LANE AS Lane_1, h.TIME "
                               "FROM Racers r JOIN Heats h ON r.CAR_NUM = h.CAR_NUM "
                               "WHERE r.RUNNING AND COALESCE(r.FIRST, '') NOT LIKE '.%' "
                               "ORDER BY r.HEATS_RUN DESC, r.R_AVG, r.RecordID, h.RecordID")
                           .arg(racerColumns("r")));
    while (q.next())
        out.push_back({readRacer(q, 0), readHeat(q, 16)});
    return out;
}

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

QList<int> RaceStore::lanesRun(int carNum) const
{
    QList<int> out;
    QSqlQuery q = exec("SELECT LANE FROM Heats WHERE CAR_NUM = ? ORDER BY RecordID", {carNum});
    while (q.next())
        out << q.value(0).toInt();
    return out;
}
