#pragma once

#include "DataFolder.h"
#include "GroupTable.h"
#include "RaceRows.h"
#include "SqlConnection.h"

#include <QList>
#include <memory>
#include <vector>

// The four tables of the open race on one connection: the racer file is the main database,
// the heat, team and group files are attached as "heats", "teams" and "grp". Unqualified
// table names (Racers, Heats, Teams, Groups) reach them.
class RaceStore
{
public:
    RaceStore() = default;
    ~RaceStore();

    // Opens every table file of the race (OpenTableFile on each), then connects.
    void open(const DataFolder& folder, const QString& raceName);
    void close();
    bool isOpen() const { return m_conn != nullptr; }
    const QString& raceName() const { return m_raceName; }

    static QString fileName(const QString& raceName, const QString& table) // table: "racers", ...
    {
        return raceName + " " + table + ".dat";
    }

    QSqlDatabase db() const;
    QSqlQuery exec(const QString& sql, const QVariantList& binds = {}) const;
    QVariant scalar(const QString& sql, const QVariantList& binds = {}) const;

    // One unit of work across all attached files: all of it is stored or none.
    // Nested transactions join the outermost one.
    class Transaction
    {
    public:
        explicit Transaction(RaceStore& store);
        ~Transaction();
        void commit();

    private:
        RaceStore& m_store;
        bool m_done = false;
    };

    // Every change is committed when made; this only checks that nothing is left pending.
    void FlushAllTables();

    // Racer rows
    std::vector<RacerRow> racers(const QString& orderBy = "CAR_NUM, RecordID") const;
    std::optional<RacerRow> racer(qint64 recordId) const;
    std::optional<RacerRow> racerByCar(int carNum) const;
    qint64 insertRacer(const RacerRow& r);
    void updateRacer(const RacerRow& r);
    void deleteRacer(qint64 recordId);
    int racerCount() const;

    // Heat results, by car number and in the order recorded.
    std::vector<HeatRow> heats() const;
    qint64 insertHeat(int carNum, int lane, double time);
    std::vector<TeamRow> teams() const;
    GroupTable group() const;

    // The fixed queries the screens and reports read.
    std::vector<RacerRow> racerList(RacerListOrder order) const;
    std::vector<TeamReportRow> teamReport(int grouping) const;
    std::vector<DetailRow> detail() const;
    // Running racers with NOT_ASSIGNED = notAssigned, by heats run, average, car number.
    std::vector<RacerRow> assignList(bool notAssigned) const;
    // The scheduled heats: heat > 0, running, assigned; by heat and lane.
    std::vector<RacerRow> heatSchedule() const;
    QList<int> lanesRun(int carNum) const;

    static QString racerColumns(const QString& alias = QString());
    static RacerRow readRacer(const QSqlQuery& q, int first = 0);

private:
    std::unique_ptr<SqlConnection> m_conn;
    QString m_raceName;
    int m_txDepth = 0;
    bool m_txFailed = false;
    friend class Transaction;
};
