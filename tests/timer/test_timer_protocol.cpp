/*
 * Checks the timer's wire protocol with Qt Test. It covers the byte commands sent to the timer,
 * the splitting of a result reply into lane and time lines, and the decoding of a settings reply
 * into race values and timer lane data. It also covers the lane-mask tables, the port number kept
 * in a stored name, port-to-device mapping and the reading of time texts. Most slots are
 * data-driven: each _data slot fills rows that its partner slot fetches and compares. Slots that
 * change the environment or the default locale put it back at their end.
 */
#include "timer/PortMap.h"
#include "timer/PortMemory.h"
#include "timer/TimerProtocol.h"
#include "timer/TimerSettings.h"

#include <QLocale>
#include <QtTest>

using namespace TimerProtocol;

namespace {
// Settings of the open race's shape: the timer's three values among others of its own.
struct RaceLikeSettings
{
    // Defaults equal the starting values named in settingsReply_data: style 1, 1.0 ms, 7 s.
    int AnnounceStyle = 1;
    double TieTime = 1.0;
    int EndTime = 7;
    int LanesUsedMask = 63;
};
} // namespace

// QTEST_GUILESS_MAIN runs these private slots in declaration order, and runs each slot once per
// row of its matching _data slot.
class TestTimerProtocol : public QObject
{
    Q_OBJECT

private slots:
    void encodings_data();
    void encodings();
    void nextResultLine_data();
    void nextResultLine();
    void sixLaneBlockIsReadWhole();
    void settingsReply_data();
    void settingsReply();
    void replacedValuesAreNamed_data();
    void replacedValuesAreNamed();
    void laneMaskTable_data();
    void laneMaskTable();
    void rememberedPort_data();
    void rememberedPort();
    void storedPortName_data();
    void storedPortName();
    void portMap();
    void timeTexts_data();
    void timeTexts();
    void timesAreReadWithTheCLocale();
};

// Builds a byte array from ints so rows can hold bytes 128 to 255 without escapes; each value is
// narrowed to char.
static QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(static_cast<char>(v));
    return out;
}

void TestTimerProtocol::encodings_data()
{
    QTest::addColumn<QByteArray>("actual");
    QTest::addColumn<QByteArray>("expected");

    // In these rows the tie byte is '@' (64) plus the time in tenths of a millisecond: 1.0 ms
    // gives 64+10 = 74, 'J', and 2.0 ms gives 84, 'T'.
    QTest::newRow("tie 0.0 ms") << tieTimeCommand(0.0) << QByteArray("1@");
    QTest::newRow("tie 1.0 ms") << tieTimeCommand(1.0) << QByteArray("1J");
    QTest::newRow("tie 2.0 ms") << tieTimeCommand(2.0) << QByteArray("1T");
    // Ten steps of 0.1 from 1.0 do not add up to exactly 2.0 in binary.
    double stepped = 1.0;
    for (int i = 0; i < 10; ++i)
        stepped += 0.1;
    // stepped lands a hair off 2.0, so this row requires the same byte as the exact 2.0 row.
    QTest::newRow("tie stepped to 2.0") << tieTimeCommand(stepped) << QByteArray("1T");
    // End bytes count quarter seconds above '@': 7 s is 28 quarters, 64+28 = 92, the backslash; 10
    // s gives 104, 'h'; 47 s gives 252.
    QTest::newRow("end 0 s") << endTimeCommand(0) << QByteArray("2@");
    QTest::newRow("end 7 s") << endTimeCommand(7) << QByteArray("2\\");
    QTest::newRow("end 10 s") << endTimeCommand(10) << QByteArray("2h");
    QTest::newRow("end 47 s") << endTimeCommand(47) << bytes({'2', 252});
    // 48 s would be 64+192 = 256, past one byte, so from 48 s up the byte stays at 255.
    QTest::newRow("end 48 s") << endTimeCommand(48) << bytes({'2', 255});
    QTest::newRow("end 50 s") << endTimeCommand(50) << bytes({'2', 255});
    QTest::newRow("end 60 s") << endTimeCommand(60) << bytes({'2', 255});
    // The lane mask rides on '@': lanes 1, 2 and 4 are bits 0, 1 and 3, mask 11, byte 75 'K';
    // adding lane 6 (bit 5) makes 43 and byte 107.
    QTest::newRow("heat lanes 1,2,4") << heatStartLine(0b001011) << QByteArray("3K5A");
    QTest::newRow("heat lanes 1,2,4,6") << heatStartLine(0b101011) << bytes({'3', 107, '5', 'A'});
    QTest::newRow("heat all six") << heatStartLine(63) << bytes({'3', 127, '5', 'A'});
    // A pause carries an empty lane mask, so its byte is '@' itself.
    QTest::newRow("pause") << pauseLine() << QByteArray("3@7A");
    QTest::newRow("style none") << announceCommand(0) << QByteArray("4@");
    QTest::newRow("style differences") << announceCommand(4) << QByteArray("4D");
    QTest::newRow("audio test") << audioTestCommand() << bytes({'6', 164});
    QTest::newRow("record phrase") << recordPhraseCommand() << QByteArray("6Y");
    // Lane counts go out as the mask of the first n lanes: 1 lane is mask 1, 'A'; 4 lanes mask 15,
    // 'O'; 6 lanes mask 63, byte 127.
    QTest::newRow("lane count 1") << laneCountCommand(1) << QByteArray("eA");
    QTest::newRow("lane count 4") << laneCountCommand(4) << QByteArray("eO");
    QTest::newRow("lane count 6") << laneCountCommand(6) << bytes({'e', 127});
    QTest::newRow("settings request") << settingsRequest() << QByteArray("00");
    // The joined pieces equal the tie command for 1.0 ms, the end command for 7 s and the style
    // command for 2, closed by CR.
    QTest::newRow("reset line") << resetLinePieces().join() << QByteArray("1J2\\4B\r");
    QTest::newRow("identification probe") << IdentProbe << QByteArray("?KXID");
}

void TestTimerProtocol::encodings()
{
    QFETCH(QByteArray, actual);
    QFETCH(QByteArray, expected);
    QCOMPARE(actual, expected);
}

// A line runs up to the first CR; the character just before CR is a separator and is dropped, and
// a leading '#' on a lane line is dropped too.
void TestTimerProtocol::nextResultLine_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QByteArray>("rest");

    QTest::newRow("lane line") << QByteArray("#3 \r 12345 \r!") << "3" << QByteArray(" 12345 \r!");
    QTest::newRow("lane line, other separator") << QByteArray("#5\n\r!") << "5" << QByteArray("!");
    // Time lines of four to six digits gain a point four places from the right: 12345 is 1.2345,
    // 1234 is 0.1234 and 123456 is 12.3456.
    QTest::newRow("time with a space before") << QByteArray(" 12345 \r!") << "1.2345" << QByteArray("!");
    QTest::newRow("four digits") << QByteArray("1234 \r") << "0.1234" << QByteArray();
    QTest::newRow("five digits") << QByteArray("23456 \r") << "2.3456" << QByteArray();
    QTest::newRow("six digits") << QByteArray("123456 \r") << "12.3456" << QByteArray();
    // Three or seven digits come back as they arrived, without a point.
    QTest::newRow("seven digits unchanged") << QByteArray("1234567 \r") << "1234567" << QByteArray();
    QTest::newRow("three digits unchanged") << QByteArray("123 \r") << "123" << QByteArray();
    // Here \x01 is the separator; the tab, STX and ETX around the digits are trimmed before the
    // digits are judged.
    QTest::newRow("control characters trimmed")
        << QByteArray("\t\x02 25012\x03\x01\r#1") << "2.5012" << QByteArray("#1");
    // The character before CR is the separator, even when it is a digit.
    QTest::newRow("separator dropped") << QByteArray("123456\r") << "1.2345" << QByteArray();
    // Digits only, judged before the point goes in: none of these is a time, whatever its length.
    QTest::newRow("point, seven characters") << QByteArray("12.8000 \r!") << "?" << QByteArray("!");
    QTest::newRow("point, six characters") << QByteArray("1.2345 \r") << "?" << QByteArray();
    // A sign, like any non-digit in the trimmed line, turns the whole line into '?', while the
    // reply is still consumed past its CR.
    QTest::newRow("sign") << QByteArray(" -30000 \r") << "?" << QByteArray();
    QTest::newRow("letter") << QByteArray("12a45 \r") << "?" << QByteArray();
    QTest::newRow("space inside the digits") << QByteArray("12 345 \r") << "?" << QByteArray();
    // With no CR there is no complete line: the result is empty and the reply is left untouched.
    QTest::newRow("no CR left") << QByteArray("#3 ") << "" << QByteArray("#3 ");
    // A lone '!' is not a line either; it stays at the front, where sixLaneBlockIsReadWhole looks
    // for it.
    QTest::newRow("only the end mark") << QByteArray("!") << "" << QByteArray("!");
}

// The row's reply is passed in and consumed, so the second compare checks how much NextResultLine
// took.
void TestTimerProtocol::nextResultLine()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, line);
    QFETCH(QByteArray, rest);
    QCOMPARE(NextResultLine(reply), line);
    QCOMPARE(reply, rest);
}

void TestTimerProtocol::sixLaneBlockIsReadWhole()
{
    // A block with six pairs and padded time lines is well over 100 characters; every
    // finisher must come through.
    QByteArray reply;
    QStringList expected;
    // Lane n's time is 30000 + 111·n, padded with six spaces each side: lane 1 is 30111, read as
    // 3.0111. Each pair takes 4 + 18 = 22 bytes, so six pairs and the '!' make 133.
    for (int lane = 1; lane <= 6; ++lane) {
        reply += "#" + QByteArray::number(lane) + " \r      " + QByteArray::number(30000 + lane * 111) +
                 "      \r";
        expected << QString::number(lane) << QString("3.%1").arg(lane * 111, 4, 10, QChar('0'));
    }
    reply += "!";
    QVERIFY(reply.size() > 100);
    QStringList read;
    // Reads a lane line, then a time line, until the end mark reaches the front; each call
    // consumes one line.
    while (!reply.startsWith('!')) {
        const QString lane = NextResultLine(reply);
        read << lane << NextResultLine(reply);
    }
    QCOMPARE(read, expected);
    // Only the end mark may remain.
    QCOMPARE(reply, QByteArray("!"));
}

// Reply bytes carry values above '@' in order: tie in tenths of a millisecond, end in quarter
// seconds, lane mask, style, then up to three version bytes shown as first, '.', second, third.
void TestTimerProtocol::settingsReply_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("carried");
    QTest::addColumn<double>("tieTime");
    QTest::addColumn<int>("endTime");
    QTest::addColumn<int>("laneMask");
    QTest::addColumn<int>("laneCount");
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("version");

    // Starting from the defaults: 1.0 ms, 7 s, mask 63, 6 lanes, style 1, no version.
    QTest::newRow("full reply") << QByteArray("OhGCBAF\n") << true << 1.5 << 10 << 7 << 3 << 3 << "2.16";
    // Version bytes J, @ and L are 10, 0 and 12, joined as "10." then "0" then "12".
    QTest::newRow("version 10.0 12") << QByteArray("J\\\x7f"
                                                   "BJ@L\n")
                                     << true << 1.0 << 7 << 63 << 6 << 2 << "10.012";
    QTest::newRow("tie 0, end 0, style 0")
        << QByteArray("@@O@BAF\n") << true << 0.0 << 0 << 15 << 4 << 0 << "2.16";
    // '^' is 30 quarters, 7.5 s, rounding to 8; 'Z' below is 26 quarters, 6.5 s, rounding to 6, so
    // halves go to the even neighbour.
    QTest::newRow("end 7.5 s rounds to 8") << QByteArray("J^\x7f"
                                                         "A\n")
                                           << true << 1.0 << 8 << 63 << 6 << 1 << "";
    QTest::newRow("end 6.5 s rounds to 6") << QByteArray("JZ\x7f"
                                                         "A\n")
                                           << true << 1.0 << 6 << 63 << 6 << 1 << "";
    // ']' is 29 quarters, 7.25 s, rounding down to 7.
    QTest::newRow("end 7.25 s") << QByteArray("J]\x7f"
                                              "A\n")
                                << true << 1.0 << 7 << 63 << 6 << 1 << "";
    // Byte 255 is 191 quarters, 47.75 s, rounding to 48, and encoding 48 s gives 255 again.
    QTest::newRow("end byte 255") << bytes({'J', 255, 127, 'A', '\n'}) << true << 1.0 << 48 << 63 << 6 << 1
                                  << "";
    // Mask 5 is lanes 1 and 3, not a run from lane 1, so the count falls back to 4 as in
    // laneMaskTable.
    QTest::newRow("unusual mask") << QByteArray("JhEA\n") << true << 1.0 << 10 << 5 << 4 << 1 << "";
    // Fewer than four value bytes: nothing is applied, the defaults stay and the call returns
    // false.
    QTest::newRow("too short") << QByteArray("Oh\n") << false << 1.0 << 7 << 63 << 6 << 1 << "";
    QTest::newRow("empty (failed query)") << QByteArray() << false << 1.0 << 7 << 63 << 6 << 1 << "";
    // Each byte here decodes to a value the reader turns down, so every default stays, yet the
    // reply is long enough to count as carried.
    QTest::newRow("out of range kept")
        << bytes({'U', '?', 128, 'E', '\n'}) << true << 1.0 << 7 << 63 << 6 << 1 << "";
    // When the LF falls among the version bytes no version is taken, though the four values still
    // are.
    QTest::newRow("LF among version bytes")
        << QByteArray("OhGCBA\n") << true << 1.5 << 10 << 7 << 3 << 3 << "";
    // The LF is not required; without it the full reply reads the same as the first row.
    QTest::newRow("no LF") << QByteArray("OhGCBAF") << true << 1.5 << 10 << 7 << 3 << 3 << "2.16";
}

// Each row starts the race with its own tie, end and style, applies the reply and expects
// describeReplaced to name each changed value, old before the arrow and new after, with end before
// style.
void TestTimerProtocol::replacedValuesAreNamed_data()
{
    QTest::addColumn<double>("raceTie");
    QTest::addColumn<int>("raceEnd");
    QTest::addColumn<int>("raceStyle");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("changes");
    // U+2192 is a right arrow; the spaces either side belong to the expected text.
    const QString arrow = QString::fromUtf8(" \u2192 ");
    QTest::newRow("all the same") << 1.0 << 7 << 2
                                  << QByteArray("J\\\x7f"
                                                "B\n")
                                  << QStringList();
    QTest::newRow("tie lost overnight") << 2.0 << 7 << 2
                                        << QByteArray("J\\\x7f"
                                                      "B\n")
                                        << QStringList{"Tie time 2.0" + arrow + "1.0 mS"};
    QTest::newRow("end and style") << 1.0 << 5 << 1
                                   << QByteArray("J\\\x7f"
                                                 "B\n")
                                   << QStringList{"End time 5" + arrow + "7 S",
                                                  "Announcement style 1" + arrow + "2"};
    // 1.0000001 and 1.0 share a tenth of a millisecond, so no change is listed.
    QTest::newRow("tie stored a hair off its tenth is no change") << 1.0000001 << 7 << 2
                                                                  << QByteArray("J\\\x7f"
                                                                                "B\n")
                                                                  << QStringList();
    // Too short a reply leaves race equal to before, so the list is empty.
    QTest::newRow("too short a reply replaces nothing")
        << 2.0 << 5 << 1 << QByteArray("J\n") << QStringList();
}

void TestTimerProtocol::replacedValuesAreNamed()
{
    QFETCH(QByteArray, reply);
    QFETCH(double, raceTie);
    QFETCH(int, raceEnd);
    QFETCH(int, raceStyle);
    // before keeps the race as it was, so describeReplaced can compare it with what the reply
    // left.
    TimerValues race{raceTie, raceEnd, raceStyle};
    const TimerValues before = race;
    TimerSettings s;
    // applySettingsReply takes this TimerValues here and a RaceLikeSettings in settingsReply, so
    // both race shapes must keep compiling and working.
    s.applySettingsReply(reply, race);
    QTEST(TimerSettings::describeReplaced(before, race), "changes");
}

void TestTimerProtocol::settingsReply()
{
    QFETCH(QByteArray, reply);
    TimerSettings s;
    RaceLikeSettings race;
    // The return value says whether the reply was applied; race fields and the timer's lane data
    // are then checked against the row.
    QTEST(s.applySettingsReply(reply, race), "carried");
    QTEST(race.TieTime, "tieTime");
    QTEST(race.EndTime, "endTime");
    QTEST(s.TimerLaneMask, "laneMask");
    QTEST(s.TimerLaneCount, "laneCount");
    QTEST(race.AnnounceStyle, "style");
    QTEST(s.firmwareVersion, "version");
}

// In these rows a mask that runs from lane 1 over at least two lanes gives its lane count and
// count + 1 fixed rows, at least 4. Any other mask, one lane or none included, gives 4 lanes and 7
// rows.
void TestTimerProtocol::laneMaskTable_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("fixedRows");
    QTest::newRow("3") << 3 << 2 << 4;
    QTest::newRow("7") << 7 << 3 << 4;
    QTest::newRow("15") << 15 << 4 << 5;
    QTest::newRow("31") << 31 << 5 << 6;
    QTest::newRow("63") << 63 << 6 << 7;
    QTest::newRow("1") << 1 << 4 << 7;
    QTest::newRow("lanes 2,3") << 6 << 4 << 7;
    QTest::newRow("0") << 0 << 4 << 7;
}

void TestTimerProtocol::laneMaskTable()
{
    QFETCH(int, mask);
    QTEST(TimerSettings::laneCountForMask(mask), "count");
    QTEST(TimerSettings::fixedRowsForMask(mask), "fixedRows");
}

// The eighth character carries the port, 'A' for 1 up to 'T' for 20. Any other character, or a
// name shorter than eight, gives port 1, and characters after the eighth are ignored, so "...Czz"
// gives 3.
void TestTimerProtocol::rememberedPort_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("port");
    QTest::newRow("A") << "1JGoFYNA" << 1;
    QTest::newRow("G") << "1JGoFYNG" << 7;
    QTest::newRow("T") << "1JGoFYNT" << 20;
    QTest::newRow("U is past the ports") << "1JGoFYNU" << 1;
    QTest::newRow("lower case g") << "1JGoFYNg" << 1;
    QTest::newRow("@") << "1JGoFYN@" << 1;
    QTest::newRow("seven characters") << "1JGoFYN" << 1;
    QTest::newRow("empty") << "" << 1;
    QTest::newRow("longer") << "1JGoFYNCzz" << 3;
}

void TestTimerProtocol::rememberedPort()
{
    QFETCH(QString, name);
    QTEST(PortMemory::portFromName(name), "port");
}

// A short name is padded with spaces to seven characters, then the port letter is written at the
// eighth place, replacing what was there and keeping any tail: "abc" with port 3 becomes "abc",
// four spaces and 'C'.
void TestTimerProtocol::storedPortName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("stored");
    QTest::newRow("7 characters grow") << "1JGoFYN" << 7 << "1JGoFYNG";
    QTest::newRow("8 characters, last replaced") << "1JGoFYNA" << 7 << "1JGoFYNG";
    QTest::newRow("port 20") << "1JGoFYNA" << 20 << "1JGoFYNT";
    QTest::newRow("short one padded") << "abc" << 3 << "abc    C";
    QTest::newRow("empty padded") << "" << 1 << "       A";
    QTest::newRow("longer keeps its tail") << "1JGoFYNAxx" << 2 << "1JGoFYNBxx";
}

void TestTimerProtocol::storedPortName()
{
    QFETCH(QString, name);
    QFETCH(int, port);
    QTEST(PortMemory::nameWithPort(name, port), "stored");
}

void TestTimerProtocol::portMap()
{
    // Cleared first so a value in the test's own environment cannot change the default table.
    qunsetenv("HEATKEEPER_PORTS");
#ifdef Q_OS_WIN
    QCOMPARE(PortMap::deviceFor(1), QString("COM1"));
    QCOMPARE(PortMap::deviceFor(20), QString("COM20"));
#else
    // Ports 1 to 8 map to ttyUSB0 to 7, 9 to 12 to ttyACM0 to 3, and 13 to 20 to ttyS0 to 7; the
    // table checks each block's ends.
    const QList<QPair<int, QString>> table = {{1, "/dev/ttyUSB0"},  {8, "/dev/ttyUSB7"}, {9, "/dev/ttyACM0"},
                                              {12, "/dev/ttyACM3"}, {13, "/dev/ttyS0"},  {20, "/dev/ttyS7"}};
    for (const auto& [n, device] : table)
        QCOMPARE(PortMap::deviceFor(n), device);
#endif
    // Ports outside 1 to 20 give an empty string on every platform.
    QCOMPARE(PortMap::deviceFor(0), QString());
    QCOMPARE(PortMap::deviceFor(21), QString());

    // A semicolon-separated list gives port n the n-th entry; the empty third entry leaves port 3
    // without a device.
    qputenv("HEATKEEPER_PORTS", "/tmp/a;/dev/pts/4;;/tmp/d");
    QCOMPARE(PortMap::deviceFor(1), QString("/tmp/a"));
    QCOMPARE(PortMap::deviceFor(2), QString("/dev/pts/4"));
    QCOMPARE(PortMap::deviceFor(3), QString());
    QCOMPARE(PortMap::deviceFor(4), QString("/tmp/d"));
    QCOMPARE(PortMap::deviceFor(5), QString()); // the list replaces the table entirely
    QCOMPARE(PortMap::deviceFor(13), QString());
    // Cleared again so later tests see the default table.
    qunsetenv("HEATKEEPER_PORTS");
}

void TestTimerProtocol::timeTexts_data()
{
    // A time line as it arrives (CR and its separator added here) and what it is worth in
    // ten-thousandths; -1 for a line that is no time.
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<qint64>("expected");

    QTest::newRow("4 digits") << QByteArray("1234") << qint64(1234);
    QTest::newRow("5 digits") << QByteArray("29120") << qint64(29120);
    QTest::newRow("6 digits") << QByteArray("123456") << qint64(123456);
    // "029120" becomes "02.9120", still worth 29120.
    QTest::newRow("6 digits, leading zero") << QByteArray("029120") << qint64(29120);
    // Seven digits pass NextResultLine without a point and still read as ten-thousandths, 123.4567
    // s.
    QTest::newRow("7 digits") << QByteArray("1234567") << qint64(1234567);
    QTest::newRow("padded") << QByteArray("   31000   ") << qint64(31000);
    QTest::newRow("zero") << QByteArray("0000") << qint64(0);
    QTest::newRow("3 digits") << QByteArray("123") << qint64(-1);
    QTest::newRow("8 digits") << QByteArray("12345678") << qint64(-1);
    QTest::newRow("empty") << QByteArray("   ") << qint64(-1);
    QTest::newRow("inf") << QByteArray("inf") << qint64(-1);
    QTest::newRow("nan") << QByteArray("nan") << qint64(-1);
    QTest::newRow("infinity") << QByteArray("infinity") << qint64(-1);
    QTest::newRow("4 letters") << QByteArray("inf0") << qint64(-1);
    QTest::newRow("minus") << QByteArray("-1234") << qint64(-1);
    QTest::newRow("plus") << QByteArray("+1234") << qint64(-1);
    QTest::newRow("minus, 7 long") << QByteArray("-123456") << qint64(-1);
    // Exponent forms fail at either length.
    QTest::newRow("exponent") << QByteArray("1e+05") << qint64(-1);
    QTest::newRow("exponent, 7 long") << QByteArray("1234e56") << qint64(-1);
    QTest::newRow("1.5") << QByteArray("1.5") << qint64(-1);
    QTest::newRow(".3") << QByteArray(".3") << qint64(-1);
    QTest::newRow("seconds with point") << QByteArray("2.3456") << qint64(-1);
    QTest::newRow("seconds with point, 7 long") << QByteArray("12.8000") << qint64(-1);
    QTest::newRow("decimal comma") << QByteArray("2,3456") << qint64(-1);
    QTest::newRow("hex") << QByteArray("0x1234") << qint64(-1);
    QTest::newRow("space inside") << QByteArray("12 345") << qint64(-1);
    // Byte 0xB2 is no ASCII digit, so the line is no time.
    QTest::newRow("superscript digit") << QByteArray("1234\xb2") << qint64(-1);
}

void TestTimerProtocol::timeTexts()
{
    QFETCH(QByteArray, line);
    QFETCH(qint64, expected);
    // A space separator and CR close the line, and '!' follows as in a real block.
    QByteArray reply = line + " \r!";
    const QString text = NextResultLine(reply);
    const std::optional<qint64> t = timeTenThousandths(text);
    // -7 is a marker: a failed parseSeconds must leave its output alone.
    double seconds = -7;
    const bool parsed = parseSeconds(text, &seconds);
    if (expected < 0) {
        QVERIFY2(!t, qPrintable(text));
        QVERIFY(!parsed);
        QCOMPARE(seconds, -7.0);
    } else {
        QCOMPARE(t, std::optional<qint64>(expected));
        QVERIFY(parsed);
        // Both readers agree on good lines: seconds is the count over 10000, so 29120 gives 2.912.
        QCOMPARE(seconds, expected / 10000.0);
    }
}

void TestTimerProtocol::timesAreReadWithTheCLocale()
{
    // Under a German default locale the decimal separator is a comma, so the reads below show
    // times are parsed with the point regardless.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QByteArray reply(" 23456 \r");
    double seconds = 0;
    QVERIFY(parseSeconds(NextResultLine(reply), &seconds));
    QCOMPARE(seconds, 2.3456);
    // Texts NextResultLine never makes, which a lenient number reader would take.
    for (const char* text :
         {"2,3456", "+2.3456", "-2.3456", " 2.3456", "2.3456 ", "2.34560", "12.345", "1e3"})
        QVERIFY2(!parseSeconds(text, &seconds), text);
    // Digits outside ASCII are rejected even though Unicode counts them as digits.
    QVERIFY(!timeTenThousandths(QString::fromUtf8("\u0662.\u0663\u0664\u0665\u0666"))); // Arabic-Indic digits
    // Restores the C locale so later tests parse as usual.
    QLocale::setDefault(QLocale::c());
}

// QTEST_GUILESS_MAIN builds main around a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestTimerProtocol)
#include "test_timer_protocol.moc"
