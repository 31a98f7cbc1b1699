#pragma once

#include "store/RaceRows.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// A heat's result block turned into what the race page shows and what accepting stores, as
// plain data: no store, no timer link, no widget. The display pass and the accept pass each
// build one from the same block; they differ only in `pass` and in the OK choices the accept
// pass hands to toStore().
//
// Rules beyond reading the block in order:
// - Times are whole ten-thousandths of a second; differences, ties and the record are
//   compared as integers. A tie is a difference strictly below the tie window.
// - A lane line that is not a digit 1..6, names a lane without a car of the heat, or repeats a
//   lane already read, and a time line that is not a time (or is zero), make an unreadable row
//   ("?"). It takes no position, is never stored, and clears the OK choice of its lane.
// - Each racer is shown once; a racer without a readable line of its own is "dnf". When the
//   block has an unreadable row, every dnf's OK choice is cleared: the car may have finished.
// - A dnf is stored with EndTime, except with EndTime 0 (no time-out): then it is not stored
//   and its OK choice is cleared, so the car stays scheduled.
class HeatResults
{
public:
    enum class Pass { Display, Accept };

    // How the timer protocol reads a result block. Racing does not link the timer layer, so the
    // caller passes TimerProtocol::NextResultLine and TimerProtocol::timeTenThousandths.
    struct BlockReader
    {
        QString (*nextLine)(QByteArray& block) = nullptr;
        std::optional<qint64> (*tenThousandths)(const QString& timeText) = nullptr;
    };

    struct Input
    {
        QList<RacerRow> racers;           // the heat's scheduled racers, one per LANE 1..6
        QByteArray block;                 // as received, ending with "!"
        double TieTime = 1.0;             // milliseconds, in steps of 0.1
        int EndTime = 7;                  // whole seconds; 0 = no time-out
        std::optional<qint64> RecordTime; // ten-thousandths; nullopt while there is none
        bool firstHeatOfRace = false;     // heat 1 of period 1 of set 1: its winner is no "Record"
        int AnnounceStyle = 1;
        Pass pass = Pass::Display;
        QChar decimalPoint = u'.'; // of the differences: the shown locale's, as in the record line
    };

    enum class RowKind { Finisher, Dnf, Unreadable };

    // One row of the results grid below its header; columns as in cell().
    struct Row
    {
        RowKind kind = RowKind::Finisher;
        QString position;    // " 1", "Tie", "dnf", "?"; the accept pass makes " 1-" and "dnf-"
        QString lane;        // "  " + the lane digit, or "  " + whatever stood in its place
        QString car;         // "%4d"; empty on an unreadable row
        QString name;        // FIRST + " " + LAST
        QString time;        // "2.9120"; the text as read on an unreadable row; empty for dnf
        QString misc;        // MISC of a finisher; when not empty the grid alternates it with name
        QString diff;        // "%6.4f" difference to the finisher above, or "Record" on the winner
        int laneNumber = 0;  // 1..6 when the row names a valid lane, else 0
        qint64 RecordID = 0; // the racer shown, 0 for none

        // Column 0 position, 1 lane, 2 car, 3 name, 4 time, 5 misc, 6 diff.
        QString cell(int column) const;
    };

    // What accepting one racer of the heat stores.
    struct LaneResult
    {
        int lane = 0;
        qint64 RecordID = 0;
        int CAR_NUM = 0;
        bool competing = true;
        bool finished = false; // had a readable line of its own: its Displayed flag
        qint64 time = 0;       // ten-thousandths; EndTime × 10000 for a dnf
        bool storable = false; // false for a dnf with EndTime 0 and a racer outside lanes 1..6

        double seconds() const; // the time as stored in Heats and averaged
    };

    HeatResults(const Input& input, const BlockReader& reader);

    // Row 0 of the grid: "Ps", " Ln", " Car", "Name", " Time", "", " Diff".
    static QStringList headerCells();

    // Finishers and unreadable lines in block order, then the dnf rows in lane order. Unreadable
    // lines can make more rows than the heat has lanes.
    const QList<Row>& rows() const { return m_rows; }
    // One entry per racer of the heat, in lane order.
    const QList<LaneResult>& lanes() const { return m_lanes; }
    // Lanes (bit k-1 for lane k) whose OK choice is selected when the results are shown.
    int okLaneMask() const { return m_okLaneMask; }
    // At least one car of the heat has a time.
    bool anyFinisher() const { return m_anyFinisher; }
    // The winner shows "Record".
    bool recordMarked() const { return m_recordMarked; }
    // Send "6Y" (when the timer is connected): display pass, a record marked, style 2 to 4.
    bool sendRecordPhrase() const { return m_sendRecordPhrase; }

    // The storable results of the lanes whose OK choice is selected, in lane order.
    QList<LaneResult> toStore(int okLaneMask) const;
    // The record once those are stored: the fastest competing finisher among them when it beats
    // Input::RecordTime, else nullopt.
    std::optional<qint64> newRecord(int okLaneMask) const;

private:
    QList<Row> m_rows;
    QList<LaneResult> m_lanes;
    std::optional<qint64> m_recordTime;
    int m_okLaneMask = 63;
    bool m_anyFinisher = false;
    bool m_recordMarked = false;
    bool m_sendRecordPhrase = false;
};
