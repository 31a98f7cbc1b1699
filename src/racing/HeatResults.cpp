/*
 * Turns one heat's block of timer lines into display rows and per-lane results, with times as
 * whole ten-thousandths of a second. The constructor orders the heat's racers by lane and gives
 * each lane to its first racer. It then reads lane and time line pairs through the reader
 * callbacks. Lines that cannot be matched become unreadable rows, matched ones become ranked
 * finishers, and lanes with no finish get dnf rows. Doubtful lanes are cleared from m_okLaneMask.
 * toStore and newRecord then filter the lane results by whatever mask the caller passes.
 */
#include "HeatResults.h"

#include "standings/ExactAverage.h"

#include <QtGlobal>
#include <algorithm>
#include <cmath>

namespace {

// "%6.4f" of a whole number of ten-thousandths, made from the integer so that no binary
// rounding can show 0.0004 for 2.9125 - 2.9120.
QString fixed4(qint64 value, QChar point)
{
    // Example: -29125 gives a of 29125, then "2" + "." + "9125", then "-2.9125". Five gives
    // "0.0005". Longer text is not cut by rightJustified.
    const qint64 a = value < 0 ? -value : value;
    QString s = QString::number(a / 10000) + point + QString("%1").arg(a % 10000, 4, 10, QChar(u'0'));
    if (value < 0)
        s.prepend(u'-');
    return s.rightJustified(6);
}

int laneOf(const QString& text)
{
    // Only a single digit 1 to 6 names a lane. Text such as "7", "10" or " 1" gives 0.
    if (text.size() != 1 || text[0] < u'1' || text[0] > u'6')
        return 0;
    return text[0].unicode() - u'0';
}

QString carText(const RacerRow& racer)
{
    // The car number is padded to four columns; a missing number shows as 0.
    return QString::asprintf("%4d", racer.CAR_NUM.value_or(0));
}

QString nameText(const RacerRow& racer)
{
    return racer.FIRST + " " + racer.LAST;
}

} // namespace

QString HeatResults::Row::cell(int column) const
{
    // The column order matches headerCells.
    switch (column) {
    case 0:
        return position;
    case 1:
        return lane;
    case 2:
        return car;
    case 3:
        return name;
    case 4:
        return time;
    case 5:
        return misc;
    case 6:
        return diff;
    default:
        return QString();
    }
}

double HeatResults::LaneResult::seconds() const
{
    return ExactAverage::toSeconds(time);
}

QStringList HeatResults::headerCells()
{
    return {"Ps", " Ln", " Car", "Name", " Time", "", " Diff"};
}

HeatResults::HeatResults(const Input& input, const BlockReader& reader) : m_recordTime(input.RecordTime)
{
    Q_ASSERT(reader.nextLine && reader.tenThousandths);
    // On the Accept pass each position and dnf carries a trailing "-".
    const QString suffix = input.pass == Pass::Accept ? "-" : "";
    // The tie time is set in tenths of a millisecond, which are ten-thousandths of a second.
    const qint64 tieWindow = std::llround(input.TieTime * 10.0);

    QList<RacerRow> racers = input.racers;
    // The stable sort keeps the input order among racers of the same lane, so "first" in a lane
    // means first as given.
    std::stable_sort(racers.begin(), racers.end(), [](const RacerRow& a, const RacerRow& b) {
        return a.LANE.value_or(0) < b.LANE.value_or(0);
    });
    // The first racer of a lane owns it; the schedule puts only one there.
    int owner[7] = {-1, -1, -1, -1, -1, -1, -1};
    for (const RacerRow& racer : racers) {
        LaneResult lane;
        lane.lane = racer.LANE.value_or(0);
        lane.RecordID = racer.RecordID;
        lane.CAR_NUM = racer.CAR_NUM.value_or(0);
        lane.competing = racer.isCompeting();
        // The owner index points into both m_lanes and the sorted racers list, which are filled in
        // the same order.
        if (laneBit(lane.lane) && owner[lane.lane] < 0)
            owner[lane.lane] = m_lanes.size();
        m_lanes << lane;
    }

    QByteArray block = input.block;
    int seenLanes = 0;
    bool anyUnreadable = false;
    int position = 0;
    qint64 previous = 0;
    // A block cut short (no "!" or no CR left) ends the reading instead of repeating it.
    while (!block.startsWith('!') && block.contains('\r')) {
        // Each result takes two lines, lane first and then time.
        const QString laneText = reader.nextLine(block);
        const QString timeText = reader.nextLine(block);
        const int lane = laneOf(laneText);
        const std::optional<qint64> parsed = reader.tenThousandths(timeText);
        const qint64 time = parsed.value_or(0);
        // A zero time would become the record and lower an average.
        const bool timeRead = parsed.has_value() && time > 0;

        Row row;
        row.lane = "  " + laneText;
        row.laneNumber = lane;
        // A second line for a lane already seen is treated as unreadable.
        const bool repeated = seenLanes & laneBit(lane);
        seenLanes |= laneBit(lane);
        if (!lane || owner[lane] < 0 || repeated || !timeRead) {
            row.kind = RowKind::Unreadable;
            row.position = "?";
            anyUnreadable = true;
            // The parsed value is shown even when it is zero or negative; otherwise the raw text
            // is shown.
            row.time = parsed ? fixed4(time, u'.') : timeText.trimmed();
            m_okLaneMask &= ~laneBit(lane);
            m_rows << row;
            continue;
        }

        LaneResult& result = m_lanes[owner[lane]];
        const RacerRow& racer = racers[owner[lane]];
        result.finished = true;
        result.time = time;
        result.storable = true;
        // Positions count only finishers, in the order the block lists them.
        ++position;
        row.kind = RowKind::Finisher;
        row.position = " " + QString::number(position) + suffix;
        row.car = carText(racer);
        row.name = nameText(racer);
        row.misc = racer.MISC;
        row.time = fixed4(time, u'.');
        row.RecordID = racer.RecordID;
        if (position > 1) {
            row.diff = fixed4(time - previous, input.decimalPoint);
            // Times 2.9120 and 2.9124 differ by 4, which is under a window of 5, so the row reads
            // "Tie". The diff uses the input's decimal point, while the time always uses '.'.
            if (time - previous < tieWindow)
                row.position = "Tie";
        } else if (!input.firstHeatOfRace && (!input.RecordTime || time < *input.RecordTime)) {
            row.diff = "Record";
            m_recordMarked = true;
            m_sendRecordPhrase = input.pass == Pass::Display && input.AnnounceStyle >= 2;
        }
        previous = time;
        m_anyFinisher = true;
        m_rows << row;
    }

    for (int i = 0; i < m_lanes.size(); ++i) {
        LaneResult& result = m_lanes[i];
        if (result.finished)
            continue;
        const bool ownsLane = laneBit(result.lane) && owner[result.lane] == i;
        // An EndTime of 12 seconds is stored as 120000. A second racer in the same lane is never
        // storable.
        result.time = qint64(input.EndTime) * 10000;
        result.storable = ownsLane && input.EndTime > 0;
        // Beside an unreadable line the block is in doubt: the car may have finished under it,
        // so it is re-raced unless the operator chooses OK.
        if (ownsLane && (!result.storable || anyUnreadable))
            m_okLaneMask &= ~laneBit(result.lane);

        Row row;
        row.kind = RowKind::Dnf;
        row.position = "dnf" + suffix;
        row.lane = "  " + QString::number(result.lane);
        // Rows for lanes that laneBit rejects carry lane number 0.
        row.laneNumber = laneBit(result.lane) ? result.lane : 0;
        row.car = carText(racers[i]);
        row.name = nameText(racers[i]);
        row.RecordID = result.RecordID;
        m_rows << row;
    }
}

QList<HeatResults::LaneResult> HeatResults::toStore(int okLaneMask) const
{
    // Lanes left out of the mask, such as an unreadable block the operator did not accept, are
    // dropped.
    QList<LaneResult> out;
    for (const LaneResult& result : m_lanes)
        if (result.storable && (okLaneMask & laneBit(result.lane)))
            out << result;
    return out;
}

std::optional<qint64> HeatResults::newRecord(int okLaneMask) const
{
    std::optional<qint64> best;
    // Only finished, competing lanes among those stored count. A dnf end time never becomes a
    // record.
    for (const LaneResult& result : toStore(okLaneMask))
        if (result.finished && result.competing && (!best || result.time < *best))
            best = result.time;
    // A time equal to the stored record is no new record.
    if (best && m_recordTime && *best >= *m_recordTime)
        return std::nullopt;
    return best;
}
