/*
 * Checks how HeatResults turns one timer result block and a heat's racers into the shown result
 * rows, the lane mask of OK choices, the lane results to store and the record decisions, and
 * checks that ExactAverage averages stored times exactly. Helpers in the anonymous namespace build
 * racers from a compact text, build blocks entry by entry, and flatten rows and stored results to
 * text so that whole tables compare at once. Each test fills an Input, builds HeatResults with the
 * shared reader, then queries rows(), okLaneMask(), toStore() and newRecord(), often feeding the
 * mask back into toStore(). Times are integers in ten-thousandths of a second throughout, so 29120
 * shows as 2.9120.
 */
#include "racing/HeatResults.h"
#include "standings/ExactAverage.h"
#include "timer/TimerProtocol.h"

#include <QtTest>

namespace {

// Every HeatResults below is built with this reader, so these tests also depend on how the
// protocol's line splitting and time reading handle each block.
const HeatResults::BlockReader reader{TimerProtocol::NextResultLine, TimerProtocol::timeTenThousandths};

// "lane:car:first:last:misc" separated by blanks.
QList<RacerRow> racers(const QString& list)
{
    QList<RacerRow> out;
    for (const QString& one : list.split(' ', Qt::SkipEmptyParts)) {
        const QStringList f = one.split(':');
        RacerRow r;
        // Lane and car are read with toInt, so a non-numeric field becomes 0; fields 0 to 3 must
        // be present, and only misc may be left off.
        r.LANE = f[0].toInt();
        r.CAR_NUM = f[1].toInt();
        // RecordID is 1000 plus the car number, so car 11 gets 1011, which acceptPass checks on a
        // stored result.
        r.RecordID = 1000 + f[1].toInt();
        r.FIRST = f[2];
        r.LAST = f[3];
        // value() gives an empty string when misc is left off, which leaves the misc column blank
        // in the rows.
        r.MISC = f.value(4);
        // All racers share heat 5 and are assigned and running, so no test here varies those
        // flags.
        r.HEAT = 5;
        r.NOT_ASSIGNED = false;
        r.RUNNING = true;
        out << r;
    }
    return out;
}

// Car 144 in lane 4 shows the car column's fixed width: it prints as " 144" beside "  11".
const QString fourCars = "1:11:Ann:Lee 2:22:Bo:Park:Bolt 3:33:Cy:Dunn 4:144:Di:Fox";

// One entry of a result block as the timer sends it: the lane line, then the time line, each
// with its separator before the CR.
QByteArray entry(const QByteArray& lane, const QByteArray& time)
{
    // For lane "2" and time "29120" this gives "#2 \r 29120 \r".
    return "#" + lane + " \r " + time + " \r";
}

QByteArray block(std::initializer_list<std::pair<const char*, const char*>> entries)
{
    QByteArray out;
    for (const auto& [lane, time] : entries)
        out += entry(lane, time);
    // The "!" end mark closes the block; with no entries the block is just "!", as the "no entry"
    // rows use.
    return out + "!";
}

QStringList rowTexts(const HeatResults& results)
{
    QStringList out;
    for (const HeatResults::Row& row : results.rows()) {
        QStringList cells;
        // The seven cells are position, lane, car, name, time, misc and difference, in the order
        // of headerCells().
        for (int c = 0; c < 7; ++c)
            cells << row.cell(c);
        out << cells.join('|');
    }
    return out;
}

// "lane:car:time" of what accepting stores.
QStringList storedTexts(const QList<HeatResults::LaneResult>& stored)
{
    QStringList out;
    for (const HeatResults::LaneResult& r : stored)
        out << QString("%1:%2:%3").arg(r.lane).arg(r.CAR_NUM).arg(r.time);
    return out;
}

HeatResults::Input input(const QString& cars, const QByteArray& block)
{
    HeatResults::Input in;
    in.racers = racers(cars);
    in.block = block;
    in.RecordTime = 20000; // 2.0000 s: slower winners than this are no record
    return in;
}

} // namespace

// Data-driven tests of the display and accept passes, the record rules, the decimal point used in
// differences, and exact averages.
class TestHeatResults : public QObject
{
    Q_OBJECT

private slots:
    void displayPass_data();
    void displayPass();
    void acceptPass();
    void record_data();
    void record();
    void differencesUseTheShownDecimalPoint();
    void averagesAreExact_data();
    void averagesAreExact();
};

void TestHeatResults::displayPass_data()
{
    QTest::addColumn<QString>("cars");
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<double>("tieTime");
    QTest::addColumn<int>("endTime");
    QTest::addColumn<QStringList>("rows");     // columns 0..6 joined by "|"
    QTest::addColumn<int>("okLanes");          // OK choices selected after showing
    QTest::addColumn<QStringList>("accepted"); // what "Accept All" then stores

    const QString threeCars = "1:11:Ann:Lee 2:22:Bo:Park:Bolt 3:33:Cy:Dunn";

    // 2.9125 is 0.0005 behind 2.9120, under the 1.0 ms (0.0010) window, so it shows "Tie"; the
    // next finisher still takes position 3, and its 0.1875 is the gap to the car just ahead, not
    // to the winner.
    QTest::newRow("tie within the window")
        << threeCars << block({{"2", "29120"}, {"1", "29125"}, {"3", "31000"}}) << 1.0 << 7
        << QStringList{" 1|  2|  22|Bo Park|2.9120|Bolt|", "Tie|  1|  11|Ann Lee|2.9125||0.0005",
                       " 3|  3|  33|Cy Dunn|3.1000||0.1875"}
        << 63 << QStringList{"1:11:29125", "2:22:29120", "3:33:31000"};
    // A gap of exactly 10 ten-thousandths is not a tie, so only a gap strictly under the window
    // ties; 2.0019 is then 0.0009 behind 2.0010 and ties it.
    QTest::newRow("exactly the window is no tie")
        << threeCars << block({{"2", "20000"}, {"1", "20010"}, {"3", "20019"}}) << 1.0 << 7
        << QStringList{" 1|  2|  22|Bo Park|2.0000|Bolt|", " 2|  1|  11|Ann Lee|2.0010||0.0010",
                       "Tie|  3|  33|Cy Dunn|2.0019||0.0009"}
        << 63 << QStringList{"1:11:20010", "2:22:20000", "3:33:20019"};
    // With a zero window no gap is strictly smaller, so equal times take positions 1 and 2 with a
    // 0.0000 difference; lane 1, absent from the block, follows as a dnf.
    QTest::newRow("window 0.0 ms: equal times are no tie")
        << threeCars << block({{"3", "25000"}, {"2", "25000"}}) << 0.0 << 7
        << QStringList{" 1|  3|  33|Cy Dunn|2.5000||", " 2|  2|  22|Bo Park|2.5000|Bolt|0.0000",
                       "dnf|  1|  11|Ann Lee|||"}
        << 63 << QStringList{"1:11:70000", "2:22:25000", "3:33:25000"};
    // 2.0 ms is 20 ten-thousandths: 19 behind ties, but 20 behind does not, and that car takes
    // position 3.
    QTest::newRow("window 2.0 ms") << threeCars << block({{"3", "25000"}, {"2", "25019"}, {"1", "25039"}})
                                   << 2.0 << 7
                                   << QStringList{" 1|  3|  33|Cy Dunn|2.5000||",
                                                  "Tie|  2|  22|Bo Park|2.5019|Bolt|0.0019",
                                                  " 3|  1|  11|Ann Lee|2.5039||0.0020"}
                                   << 63 << QStringList{"1:11:25039", "2:22:25019", "3:33:25000"};
    // With end time 7 the dnf is stored as 70000, that is 7 seconds, and the mask stays 63, with
    // all six lane bits set.
    QTest::newRow("four cars, one dnf")
        << fourCars << block({{"3", "30100"}, {"1", "30200"}, {"4", "31234"}}) << 1.0 << 7
        << QStringList{" 1|  3|  33|Cy Dunn|3.0100||", " 2|  1|  11|Ann Lee|3.0200||0.0100",
                       " 3|  4| 144|Di Fox|3.1234||0.1034", "dnf|  2|  22|Bo Park|||"}
        << 63 << QStringList{"1:11:30200", "2:22:70000", "3:33:30100", "4:144:31234"};
    // Every racer becomes a dnf row in lane order and is stored at the end time.
    QTest::newRow("no entry: every car dnf")
        << fourCars << QByteArray("!") << 1.0 << 7
        << QStringList{"dnf|  1|  11|Ann Lee|||", "dnf|  2|  22|Bo Park|||", "dnf|  3|  33|Cy Dunn|||",
                       "dnf|  4| 144|Di Fox|||"}
        << 63 << QStringList{"1:11:70000", "2:22:70000", "3:33:70000", "4:144:70000"};
    // With end time 0 the dnf's lane bit is cleared: lane 4 is bit 3, so 63 becomes 0b110111, and
    // the dnf is not stored and stays to be raced.
    QTest::newRow("end time 0: a dnf stays scheduled")
        << fourCars << block({{"1", "30000"}, {"2", "30500"}, {"3", "31000"}}) << 1.0 << 0
        << QStringList{" 1|  1|  11|Ann Lee|3.0000||", " 2|  2|  22|Bo Park|3.0500|Bolt|0.0500",
                       " 3|  3|  33|Cy Dunn|3.1000||0.0500", "dnf|  4| 144|Di Fox|||"}
        << 0b110111 << QStringList{"1:11:30000", "2:22:30500", "3:33:31000"};
    // All three lane bits are cleared, giving 0b111000, and toStore returns nothing.
    QTest::newRow("end time 0, no entry: nothing stored")
        << threeCars << QByteArray("!") << 1.0 << 0
        << QStringList{"dnf|  1|  11|Ann Lee|||", "dnf|  2|  22|Bo Park|||", "dnf|  3|  33|Cy Dunn|||"}
        << 0b111000 << QStringList{};
    // A point goes four digits from the right of the timer's text, so 9999 reads 0.9999 and
    // 1234567 reads 123.4567; 29120 minus 9999 gives the 1.9121 difference.
    QTest::newRow("time texts of 4 to 7 digits")
        << fourCars << block({{"1", "9999"}, {"2", "29120"}, {"3", "123456"}, {"4", "1234567"}}) << 1.0 << 7
        << QStringList{" 1|  1|  11|Ann Lee|0.9999||", " 2|  2|  22|Bo Park|2.9120|Bolt|1.9121",
                       " 3|  3|  33|Cy Dunn|12.3456||9.4336", " 4|  4| 144|Di Fox|123.4567||111.1111"}
        << 63 << QStringList{"1:11:9999", "2:22:29120", "3:33:123456", "4:144:1234567"};
    // The second line for lane 2 is ignored, the first kept; the lane is re-raced unless the
    // operator chooses OK for it.
    QTest::newRow("repeated lane") << threeCars
                                   << block({{"2", "29000"}, {"1", "29500"}, {"2", "29600"}, {"3", "30000"}})
                                   << 1.0 << 7
                                   << QStringList{" 1|  2|  22|Bo Park|2.9000|Bolt|",
                                                  " 2|  1|  11|Ann Lee|2.9500||0.0500", "?|  2|||2.9600||",
                                                  " 3|  3|  33|Cy Dunn|3.0000||0.0500"}
                                   << 0b111101 << QStringList{"1:11:29500", "3:33:30000"};
    // Lane 5 has no racer, so its entry is a "?" row that takes no position and Ann is still 2nd;
    // lane 5's bit is cleared, giving 0b101111.
    QTest::newRow("lane without a car")
        << threeCars << block({{"2", "29000"}, {"5", "29100"}, {"1", "29200"}, {"3", "29300"}}) << 1.0 << 7
        << QStringList{" 1|  2|  22|Bo Park|2.9000|Bolt|", "?|  5|||2.9100||",
                       " 2|  1|  11|Ann Lee|2.9200||0.0200", " 3|  3|  33|Cy Dunn|2.9300||0.0100"}
        << 0b101111 << QStringList{"1:11:29200", "2:22:29000", "3:33:29300"};
    // Lanes x, 7 and 0 also give "?" rows, but the mask stays 63 because only lanes 1 to 6 have a
    // bit.
    QTest::newRow("lane that is no lane digit")
        << threeCars
        << block({{"x", "28000"},
                  {"2", "29000"},
                  {"7", "29100"},
                  {"0", "29200"},
                  {"1", "29300"},
                  {"3", "29400"}})
        << 1.0 << 7 << QStringList{"?|  x|||2.8000||",
                                   " 1|  2|  22|Bo Park|2.9000|Bolt|",
                                   "?|  7|||2.9100||",
                                   "?|  0|||2.9200||",
                                   " 2|  1|  11|Ann Lee|2.9300||0.0300",
                                   " 3|  3|  33|Cy Dunn|2.9400||0.0100"}
        << 63 << QStringList{"1:11:29300", "2:22:29000", "3:33:29400"};
    // A time that does not read gives a "?" row with "?" in the time column, and that racer also
    // appears as a dnf; lanes 1 and 3 are cleared (0b111010), so only Bo is stored even with end
    // time 7.
    QTest::newRow("time that is no time")
        << threeCars << block({{"2", "29000"}, {"1", "inf"}, {"3", "-30000"}}) << 1.0 << 7
        << QStringList{" 1|  2|  22|Bo Park|2.9000|Bolt|", "?|  1|||?||", "?|  3|||?||",
                       "dnf|  1|  11|Ann Lee|||", "dnf|  3|  33|Cy Dunn|||"}
        << 0b111010 << QStringList{"2:22:29000"};
    // A zero time is shown, 0.0000, but does not count as a finish: lane 1 gets a "?" row, a dnf
    // row and a cleared bit.
    QTest::newRow("zero time") << threeCars << block({{"1", "0000"}, {"2", "29000"}, {"3", "29500"}}) << 1.0
                               << 7
                               << QStringList{"?|  1|||0.0000||", " 1|  2|  22|Bo Park|2.9000|Bolt|",
                                              " 2|  3|  33|Cy Dunn|2.9500||0.0500", "dnf|  1|  11|Ann Lee|||"}
                               << 0b111110 << QStringList{"2:22:29000", "3:33:29500"};
    // The lone lane line gives a "?" row with a blank time; lane 3, simply absent, is cleared
    // along with lane 1, so neither dnf is stored at the end time.
    QTest::newRow("lane line without its time line")
        << threeCars << QByteArray(entry("2", "29000") + "#1 \r") << 1.0 << 7
        << QStringList{" 1|  2|  22|Bo Park|2.9000|Bolt|", "?|  1|||||", "dnf|  1|  11|Ann Lee|||",
                       "dnf|  3|  33|Cy Dunn|||"}
        << 0b111010 << QStringList{"2:22:29000"};
    // The repeated lane 5 may have been car 6's: more rows than lanes, and car 6 is not
    // stored at the end time unless the operator says so.
    QTest::newRow("repeated lane beside a dnf")
        << fourCars + " 5:55:Ed:Moss 6:66:Flo:Hart"
        << block({{"1", "30000"},
                  {"2", "30100"},
                  {"3", "30200"},
                  {"4", "30300"},
                  {"5", "30400"},
                  {"5", "30500"}})
        << 1.0 << 7
        << QStringList{" 1|  1|  11|Ann Lee|3.0000||",
                       " 2|  2|  22|Bo Park|3.0100|Bolt|0.0100",
                       " 3|  3|  33|Cy Dunn|3.0200||0.0100",
                       " 4|  4| 144|Di Fox|3.0300||0.0100",
                       " 5|  5|  55|Ed Moss|3.0400||0.0100",
                       "?|  5|||3.0500||",
                       "dnf|  6|  66|Flo Hart|||"}
        << 0b001111 << QStringList{"1:11:30000", "2:22:30100", "3:33:30200", "4:144:30300"};
    // Lane 9 has no bit, and with end time 0 the dnf lanes 2 to 4 are cleared, leaving lanes 1, 5
    // and 6: 0b110001.
    QTest::newRow("unreadable row beside a dnf, end time 0")
        << fourCars << block({{"1", "30000"}, {"9", "30100"}}) << 1.0 << 0
        << QStringList{" 1|  1|  11|Ann Lee|3.0000||", "?|  9|||3.0100||", "dnf|  2|  22|Bo Park|||",
                       "dnf|  3|  33|Cy Dunn|||", "dnf|  4| 144|Di Fox|||"}
        << 0b110001 << QStringList{"1:11:30000"};
    // Without the "!" the entries read are still used, and lane 2, which never arrived, is a dnf
    // stored at 70000.
    QTest::newRow("block without its end mark")
        << threeCars << entry("3", "29000") + entry("1", "29100") << 1.0 << 7
        << QStringList{" 1|  3|  33|Cy Dunn|2.9000||", " 2|  1|  11|Ann Lee|2.9100||0.0100",
                       "dnf|  2|  22|Bo Park|||"}
        << 63 << QStringList{"1:11:29100", "2:22:70000", "3:33:29000"};
    // Dnf rows come in lane order, not in the order the racers were given.
    QTest::newRow("racers given out of lane order")
        << "4:144:Di:Fox 2:22:Bo:Park:Bolt" << QByteArray("!") << 1.0 << 7
        << QStringList{"dnf|  2|  22|Bo Park|||", "dnf|  4| 144|Di Fox|||"} << 63
        << QStringList{"2:22:70000", "4:144:70000"};
}

void TestHeatResults::displayPass()
{
    QFETCH(QString, cars);
    QFETCH(QByteArray, block);
    HeatResults::Input in = input(cars, block);
    // 0.5000 s is under every winning time in the data, so no row is marked as a record.
    in.RecordTime = 5000; // no winner here beats it
    QFETCH(double, tieTime);
    in.TieTime = tieTime;
    QFETCH(int, endTime);
    in.EndTime = endTime;
    // The pass is not set here, unlike in acceptPass, which sets Pass::Accept.
    const HeatResults results(in, reader);

    QTEST(rowTexts(results), "rows");
    QTEST(results.okLaneMask(), "okLanes");
    QTEST(storedTexts(results.toStore(results.okLaneMask())), "accepted");
    QVERIFY(!results.recordMarked());
    QVERIFY(!results.sendRecordPhrase());

    // Every racer is shown exactly once, and its Displayed flag says whether as a finisher.
    QHash<qint64, HeatResults::RowKind> shown;
    for (const HeatResults::Row& row : results.rows()) {
        // Rows with RecordID 0 are "?" rows, which name no racer, so they are skipped.
        if (!row.RecordID)
            continue;
        QVERIFY2(!shown.contains(row.RecordID), qPrintable(row.car));
        shown.insert(row.RecordID, row.kind);
    }
    // With duplicates already ruled out, equal sizes mean each racer in lanes() appears in exactly
    // one row.
    QCOMPARE(shown.size(), results.lanes().size());
    for (const HeatResults::LaneResult& lane : results.lanes())
        QCOMPARE(lane.finished, shown.value(lane.RecordID) == HeatResults::RowKind::Finisher);
    QCOMPARE(results.anyFinisher(), shown.values().contains(HeatResults::RowKind::Finisher));
}

void TestHeatResults::acceptPass()
{
    // Lane 9 is no lane, lane 2 never arrives, and the winner's 1.9000 beats the 2.0000 record
    // that input() sets.
    HeatResults::Input in =
        input(fourCars, block({{"3", "19000"}, {"1", "19005"}, {"9", "19100"}, {"4", "19200"}}));
    in.AnnounceStyle = 4;
    in.pass = HeatResults::Pass::Accept;
    const HeatResults results(in, reader);

    // In the accept pass the finisher and dnf position cells carry a trailing "-", while Tie and
    // "?" cells do not; Di's 0.0195 is the gap to Ann at 1.9005, skipping the "?" row at 1.9100.
    QCOMPARE(
        rowTexts(results),
        (QStringList{" 1-|  3|  33|Cy Dunn|1.9000||Record", "Tie|  1|  11|Ann Lee|1.9005||0.0005",
                     "?|  9|||1.9100||", " 3-|  4| 144|Di Fox|1.9200||0.0195", "dnf-|  2|  22|Bo Park|||"}));
    QVERIFY(results.recordMarked());
    // Even with style 4 and a record marked, the accept pass does not send the phrase.
    QVERIFY(!results.sendRecordPhrase());

    // Lanes 2 and 4 marked for re-race: only 1 and 3 are stored, each with its own time.
    const QList<HeatResults::LaneResult> stored = results.toStore(0b110101);
    QCOMPARE(storedTexts(stored), (QStringList{"1:11:19005", "3:33:19000"}));
    QCOMPARE(stored[0].RecordID, 1011);
    QCOMPARE(stored[1].seconds(), 1.9);
    // 0b110101 keeps lanes 1, 3, 5 and 6; the fastest kept time, 19000 in lane 3, is under 20000,
    // so it is the new record.
    QCOMPARE(results.newRecord(0b110101), std::optional<qint64>(19000));
    // Only the slower car of the two kept: still a record.
    QCOMPARE(results.newRecord(0b000001), std::optional<qint64>(19005));
    // Only the dnf.
    QCOMPARE(results.newRecord(0b000010), std::nullopt);
    // An empty mask stores nothing.
    QVERIFY(results.toStore(0).isEmpty());
}

void TestHeatResults::record_data()
{
    QTest::addColumn<QString>("cars");
    QTest::addColumn<bool>("firstHeat");
    QTest::addColumn<qint64>("recordTime"); // -1: no record yet
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("winnerDiff");
    QTest::addColumn<bool>("phrase");
    QTest::addColumn<qint64>("newRecord"); // -1: none

    // The winner runs 2.9120 in lane 2 (car 22), then 2.9125 in lane 1 (car 11).
    const QString cars = "1:11:Ann:Lee 2:22:Bo:Park";
    // Only the leading dot on Bo's first name differs from cars; in this case it makes car 22 the
    // non-competing winner.
    const QString nonCompetingWinner = "1:11:Ann:Lee 2:22:.Bo:Park";

    // On a race's first heat the winner is not marked "Record" and no phrase is sent, yet
    // newRecord gives the winner's 29120 whether or not a record existed.
    QTest::newRow("first heat of the race")
        << cars << true << qint64(-1) << 4 << "" << false << qint64(29120);
    QTest::newRow("first heat, a record set before")
        << cars << true << qint64(30000) << 4 << "" << false << qint64(29120);
    // Beating 29121 by one ten-thousandth marks the record in every style, but the phrase is sent
    // only from style 2 up.
    for (int style = 0; style <= 4; ++style)
        QTest::addRow("faster winner, style %d", style)
            << cars << false << qint64(29121) << style << "Record" << (style >= 2) << qint64(29120);
    // Equalling the record sets no new one.
    QTest::newRow("winner equal to the record")
        << cars << false << qint64(29120) << 4 << "" << false << qint64(-1);
    QTest::newRow("no record yet, later heat")
        << cars << false << qint64(-1) << 2 << "Record" << true << qint64(29120);
    // Marked on screen, but a non-competing racer never holds the record: the runner-up does.
    QTest::newRow("non-competing winner")
        << nonCompetingWinner << false << qint64(30000) << 3 << "Record" << true << qint64(29125);
}

void TestHeatResults::record()
{
    QFETCH(QString, cars);
    // Lane 2 wins by 0.0005, so rows[1].diff is "0.0005" in every case.
    HeatResults::Input in = input(cars, block({{"2", "29120"}, {"1", "29125"}}));
    QFETCH(bool, firstHeat);
    in.firstHeatOfRace = firstHeat;
    QFETCH(qint64, recordTime);
    // -1 in the data stands for no record, which the Input holds as nullopt.
    in.RecordTime = recordTime < 0 ? std::nullopt : std::optional<qint64>(recordTime);
    QFETCH(int, style);
    in.AnnounceStyle = style;
    const HeatResults results(in, reader);

    QFETCH(QString, winnerDiff);
    QCOMPARE(results.rows()[0].diff, winnerDiff);
    QCOMPARE(results.recordMarked(), !winnerDiff.isEmpty());
    QCOMPARE(results.rows()[1].diff, QString("0.0005"));
    QTEST(results.sendRecordPhrase(), "phrase");
    QFETCH(qint64, newRecord);
    QCOMPARE(results.newRecord(results.okLaneMask()),
             newRecord < 0 ? std::nullopt : std::optional<qint64>(newRecord));

    // The same input run through the accept pass keeps the record mark but never sends the phrase.
    in.pass = HeatResults::Pass::Accept;
    const HeatResults accepted(in, reader);
    QCOMPARE(accepted.rows()[0].diff, winnerDiff);
    QVERIFY(!accepted.sendRecordPhrase());
}

void TestHeatResults::differencesUseTheShownDecimalPoint()
{
    // Lane 4 never arrives and shows as a dnf row after these three.
    HeatResults::Input in = input(fourCars, block({{"1", "29120"}, {"2", "29125"}, {"3", "123456"}}));
    in.decimalPoint = u',';
    const HeatResults results(in, reader);
    // The time column is the timer's text; the differences are numbers of our own.
    QCOMPARE(results.rows()[1].time, QString("2.9125"));
    QCOMPARE(results.rows()[1].diff, QString("0,0005"));
    // 123456 minus 29125 is 94331, shown as 9,4331 with the chosen point.
    QCOMPARE(results.rows()[2].diff, QString("9,4331"));
    QCOMPARE(HeatResults::headerCells(), (QStringList{"Ps", " Ln", " Car", "Name", " Time", "", " Diff"}));
}

void TestHeatResults::averagesAreExact_data()
{
    QTest::addColumn<QList<qint64>>("times");
    QTest::addColumn<QList<qint64>>("otherOrder");
    QTest::addColumn<double>("expected");

    // 30247 + 30248 + 30247 is 90742 over 3 heats, and going from ten-thousandths to seconds adds
    // the factor 10000.
    QTest::newRow("9.0742 over 3") << QList<qint64>{30247, 30248, 30247} << QList<qint64>{30248, 30247, 30247}
                                   << 90742 / 30000.0;
    QTest::newRow("a dnf at 7 s") << QList<qint64>{30000, 30000, 70000} << QList<qint64>{70000, 30000, 30000}
                                  << 13.0 / 3.0;
    // The eight times sum to 241300.
    QTest::newRow("many heats") << QList<qint64>{29120, 31001, 28777, 33333, 29999, 30001, 27654, 31415}
                                << QList<qint64>{31415, 27654, 30001, 29999, 33333, 28777, 31001, 29120}
                                << 241300 / 80000.0;
    QTest::newRow("one heat") << QList<qint64>{29120} << QList<qint64>{29120} << 2.912;
}

void TestHeatResults::averagesAreExact()
{
    QFETCH(QList<qint64>, times);
    QFETCH(QList<qint64>, otherOrder);
    QFETCH(double, expected);

    // Heat by heat, through the stored seconds, as the accept pass keeps it.
    auto incremental = [](const QList<qint64>& ts) {
        // n counts the heats already folded into avg, so ts[n] is added as heat n+1.
        double avg = 0;
        for (int n = 0; n < ts.size(); ++n)
            avg = ExactAverage::withHeat(avg, n,
                                         ExactAverage::toTenThousandths(ExactAverage::toSeconds(ts[n])));
        return avg;
    };
    // From the stored rows, as the rebuild makes it.
    qint64 sum = 0;
    for (qint64 t : times)
        sum += ExactAverage::toTenThousandths(ExactAverage::toSeconds(t));
    // The sum is kept in integer ten-thousandths, so its value does not depend on the order of the
    // heats.
    const double rebuilt = ExactAverage::average(sum, times.size());

    QCOMPARE(rebuilt, expected);
    // Bit for bit, not within a tolerance: speed order and the next schedule depend on it.
    QVERIFY(incremental(times) == rebuilt);
    QVERIFY(incremental(otherOrder) == rebuilt);
    // sumOf turns the average back into the integer sum for the same heat count.
    QCOMPARE(ExactAverage::sumOf(rebuilt, times.size()), sum);
    // Zero heats give an average of 0.0 rather than a division by zero.
    QCOMPARE(ExactAverage::average(sum, 0), 0.0);
}

QTEST_GUILESS_MAIN(TestHeatResults)
#include "test_heat_results.moc"
