// The timer's replies as arbitrary bytes: result lines taken off a block one by one, the time
// texts they make, and the answer to the settings request.
#include "FuzzCheck.h"
#include "timer/TimerProtocol.h"
#include "timer/TimerSettings.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <cstdint>

namespace {

bool isDigits(const QByteArray& b)
{
    if (b.isEmpty())
        return false;
    for (char c : b)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// The line NextResultLine is about to take: up to the byte before the first CR, trimmed of
// control bytes and spaces.
QByteArray rawLine(const QByteArray& reply, qsizetype cr)
{
    QByteArray line = reply.left(std::max<qsizetype>(cr - 1, 0));
    qsizetype b = 0, e = line.size();
    while (b < e && static_cast<unsigned char>(line[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(line[e - 1]) <= ' ')
        --e;
    return line.mid(b, e - b);
}

void checkTimeText(const QString& text)
{
    // Seven digits, or one or two digits, a point and four digits: nothing else is a time.
    static const QRegularExpression timeShape("^(?:[0-9]{7}|[0-9]{1,2}\\.[0-9]{4})\\z");
    const std::optional<qint64> t = TimerProtocol::timeTenThousandths(text);
    FUZZ_CHECK(t.has_value() == timeShape.match(text).hasMatch());
    double seconds = -1.0;
    FUZZ_CHECK(TimerProtocol::parseSeconds(text, &seconds) == t.has_value());
    if (!t) {
        FUZZ_CHECK(seconds == -1.0);
        return;
    }
    FUZZ_CHECK(*t >= 0 && *t <= 9999999);
    QString digits = text;
    digits.remove(u'.');
    FUZZ_CHECK(digits.toLongLong() == *t);
    FUZZ_CHECK(seconds == static_cast<double>(*t) / 10000.0);
}

void resultLines(const QByteArray& input)
{
    QByteArray reply = input;
    for (;;) {
        const QByteArray before = reply;
        const qsizetype cr = before.indexOf('\r');
        const QString line = TimerProtocol::NextResultLine(reply);
        if (cr < 0) {
            // Nothing complete left: the reply waits for more bytes, untouched.
            FUZZ_CHECK(line.isEmpty());
            FUZZ_CHECK(reply == before);
            return;
        }
        FUZZ_CHECK(reply == before.mid(cr + 1));
        const QByteArray raw = before.left(std::max<qsizetype>(cr - 1, 0));
        if (raw.contains('#')) {
            // A lane line gives the byte after its "#" position, or nothing.
            FUZZ_CHECK(line.size() <= 1);
            if (raw.size() >= 2)
                FUZZ_CHECK(line == QString(QLatin1Char(raw[1])));
            continue;
        }
        checkTimeText(line);
        const QByteArray trimmed = rawLine(before, cr);
        const std::optional<qint64> t = TimerProtocol::timeTenThousandths(line);
        // What the timer sends for a time, 4 to 7 digits, is read as that many ten-thousandths.
        if (isDigits(trimmed) && trimmed.size() >= 4 && trimmed.size() <= 7) {
            FUZZ_CHECK(t.has_value());
            FUZZ_CHECK(*t == trimmed.toLongLong());
        }
        // Any time read comes from a line of digits only, none added, none lost.
        if (t)
            FUZZ_CHECK(isDigits(trimmed) && trimmed.toLongLong() == *t);
    }
}

void settingsReply(const QByteArray& reply)
{
    struct RaceValues
    {
        double TieTime = 1.5;
        int EndTime = 9;
        int AnnounceStyle = 3;
    } race;
    TimerSettings timer;
    timer.TimerLaneMask = 15;
    timer.TimerLaneCount = 4;
    const bool carried = timer.applySettingsReply(reply, race);
    FUZZ_CHECK(carried == (reply.size() >= 4));
    if (!carried) {
        FUZZ_CHECK(race.TieTime == 1.5 && race.EndTime == 9 && race.AnnounceStyle == 3);
        FUZZ_CHECK(timer.TimerLaneMask == 15 && timer.TimerLaneCount == 4);
        FUZZ_CHECK(timer.firmwareVersion.isEmpty());
        return;
    }
    // Whatever the bytes, every value stays one the race and the timer can hold.
    FUZZ_CHECK(race.TieTime >= 0.0 && race.TieTime <= 2.0);
    FUZZ_CHECK(race.EndTime >= 0 && race.EndTime <= 48);
    FUZZ_CHECK(race.AnnounceStyle >= 0 && race.AnnounceStyle <= 4);
    FUZZ_CHECK(timer.TimerLaneMask >= 0 && timer.TimerLaneMask <= 63);
    FUZZ_CHECK(timer.TimerLaneCount >= 2 && timer.TimerLaneCount <= 6);
    FUZZ_CHECK(timer.TimerLaneCount == TimerSettings::laneCountForMask(timer.TimerLaneMask));
    static const QRegularExpression version("^[0-9]+\\.[0-9]+\\z");
    FUZZ_CHECK(timer.firmwareVersion.isEmpty() || version.match(timer.firmwareVersion).hasMatch());
    FUZZ_CHECK(timer.firmwareVersion.isEmpty() || reply.size() >= 7);
    const QString caption = timer.versionCaption();
    FUZZ_CHECK(caption.isEmpty() == timer.firmwareVersion.isEmpty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    resultLines(input);
    checkTimeText(QString::fromLatin1(input));
    checkTimeText(QString::fromUtf8(input));
    settingsReply(input);
    return 0;
}
