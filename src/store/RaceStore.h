#pragma once

#include "DataFolder.h"
#include "GroupTable.h"
#include "RaceRows.h"
#include "RaceSettings.h"
#include "SqlConnection.h"
#include "TableSchema.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <memory>
#include <vector>

enum class RacerOrder {
    Entry,     // RecordID
    CarNumber, // then order of entry
    Speed,     // RaceOrder::speedBefore
    Result     // RaceOrder::resultBefore
};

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
    std::vector<RacerRow> racers(RacerOrder order = RacerOrder::CarNumber) const;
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
    // The award choices kept with the race's group rows; the defaults while none were stored
    // (an older race file is read as it is and written to only when a choice is made).
    AwardSettings awardSettings() const;
    void storeAwardSettings(const AwardSettings& settings);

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

    // --- The named queries of the layers above: every statement on the race stays here. ---

    // Racers
    RacerCounts racerCounts() const;
    int firstCarNumber() const; // in car-number order; 0 when there is none
    QSet<int> carNumbersExcept(qint64 recordId) const;
    std::optional<RacerRow> firstRunningInSpeedOrder() const;
    std::vector<RacerRow> runningInSpeedOrder() const;
    void setRunning(std::optional<qint64> recordId, bool running); // every racer when empty
    void renameRacer(qint64 recordId, const QString& first, const QString& last);
    void deleteRacers(const std::vector<qint64>& recordIds);
    // Racers without a car number or first name and without results; returns how many.
    int deleteIncompleteRacers();
    // Car 0 without any name: what an import leaves of an empty line.
    void deleteNamelessCarZero();
    // The racer's new number, its results carried along from the old one.
    void renumberCar(qint64 recordId, int newCar, std::optional<int> oldCar);
    // Stores R_AVG, HEATS_RUN and PLACE of each racer given.
    void storeFigures(const std::vector<RacerFigures>& figures);

    // The schedule
    std::optional<int> lowestScheduledHeat() const;
    std::optional<int> highestScheduledHeat() const;
    std::vector<RacerRow> scheduledInHeat(int heat) const;   // by lane
    std::vector<RacerRow> lowestScheduledHeatRacers() const; // by lane, in one statement
    std::vector<RacerRow> onDeck(int heat) const;            // in speed order
    int scheduledInHeatLane(int heat, int lane) const;
    // Those of the racers given that still wait in a heat.
    std::vector<RacerRow> waitingRacers(const QList<qint64>& recordIds) const;
    void markDisplayed(const QList<qint64>& recordIds, bool shown);
    void clearDisplayedOfHeat(int heat);
    void storeSchedule(const std::vector<ScheduleEntry>& entries);
    // heats + 1 - HEAT for racers not running that keep an old heat number; returns how many.
    int renumberStaleHeats(int heats);
    void unscheduleAll();
    // Running racers that will still have fewer heats than the most once every waiting heat has run.
    int runningCarsBehind() const;

    // Results
    bool heatsExist() const;
    int heatCount() const;
    std::vector<HeatRow> heatsInOrderRecorded() const;
    std::vector<HeatRow> resultsOfCar(int carNum) const; // in the order recorded
    // Results with a car number, by car and then in the order recorded.
    std::vector<HeatRow> carResults() const;
    int resultCount(std::optional<int> carNum, std::optional<int> lane) const;
    // The last `count` results recorded, newest first.
    std::vector<RecentResult> latestResults(int count) const;
    // Each car's fastest time among the results recorded before `recordId` (RecordID left 0).
    std::vector<HeatRow> fastestTimesBefore(qint64 recordId) const;
    void deleteResultsOfCar(int carNum);
    void deleteFirstResult(int carNum, int lane); // the earliest recorded
    int deleteResultsInLane(int lane);            // returns how many
    void deleteNthResultOfEachCar(int n);         // n-th in the order recorded
    // Every result, figure and place goes; every racer waits to be scheduled again.
    void clearAllHeatData();

    // Teams
    std::vector<TeamFigures> teamFigures() const; // in table order
    void replaceTeams(const std::vector<TeamFigures>& teams);
    void updateTeamFigures(const TeamFigures& team);
    // A team row with Runs and T_Avg 0 when none exists; true when made.
    bool addTeamIfMissing(const QString& groupN, const QString& team);

    // Files
    // Appends every row of the racer or heat table of another race's file, checked whole first.
    void appendRaceFile(TableKind table, const QString& sourcePath);
    // A consistent copy of one table file, read without writing a byte to it.
    static void copyTableFile(const QString& from, const QString& to);

private:
    // The store's own readers and repair reach the connection; nothing above the store does.
    friend class OpenRaceRepair;
    friend class RacerBrowser;
    friend class TextLogs;
    friend class RaceStoreSql; // tests and benches build states no operation makes

    QSqlDatabase db() const;
    QSqlQuery exec(const QString& sql, const QVariantList& binds = {}) const;
    QVariant scalar(const QString& sql, const QVariantList& binds = {}) const;
    std::vector<RacerRow> selectRacers(const QString& where, const QString& orderBy,
                                       const QVariantList& binds = {}) const;
    // Results rows; `tail` is what follows FROM Heats (a WHERE and the ORDER BY).
    std::vector<HeatRow> selectHeats(const QString& tail, const QVariantList& binds = {}) const;
    // Runs one statement for each row of values.
    void execEach(const QString& sql, const std::vector<QVariantList>& rows, const QString& failure);

    std::unique_ptr<SqlConnection> m_conn;
    // Files found sound by the repair, with the state they were found in (OpenRaceRepair).
    QHash<QString, QString> m_soundFiles;
    QString m_raceName;
    int m_txDepth = 0;
    bool m_txFailed = false;
    friend class Transaction;
};
