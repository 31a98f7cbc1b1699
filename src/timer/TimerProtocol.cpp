#include "TimerProtocol.h"

#include <algorithm>
#include <cmath>

namespace TimerProtocol {

char valueByte(int n)
{
    return static_cast<char>(static_cast<unsigned char>(std::clamp(64 + n, 0, 255)));
}

int valueOf(char byte)
{
    return static_cast<unsigned char>(byte) - 64;
}

static QByteArray pair(char command, int n)
{
    QByteArray out;
    out.append(command);
    out.append(valueByte(n));
    return out;
}

QByteArray settingsRequest()
{
    return QByteArrayLiteral("00");
}

QByteArray tieTimeCommand(double tieTimeMs)
{
    return pair('1', static_cast<int>(std::lround(tieTimeMs * 10.0)));
}

QByteArray endTimeCommand(int endTimeSeconds)
{
    // 48 s and more do not fit the value byte; the timer's longest, 47.75 s, is the nearest.
    return pair('2', std::min(4 * endTimeSeconds, 255 - 64));
}

QByteArray announceCommand(int style)
{
    return pair('4', style);
}

QByteArray audioTestCommand()
{
    return pair('6', 100);
}

QByteArray recordPhraseCommand()
{
    return pair('6', 25);
}

int laneMaskForCount(int count)
{
    return (1 << std::clamp(count, 0, 6)) - 1;
}

QByteArray laneCountCommand(int laneCount)
{
    return pair('e', laneMaskForCount(laneCount));
}

QByteArray heatStartLine(int laneMask)
{
    return pair('3', laneMask & 63) + "5A";
}

QByteArray pauseLine()
{
    return pair('3', 0) + "7A";
}

QList<QByteArray> resetLinePieces()
{
    return {pair('1', 10), pair('2', 28), pair('4', 2), QByteArray(1, CR)};
}

static bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

static bool allDigits(QStringView text)
{
    return std::all_of(text.begin(), text.end(), isDigit);
}

static bool isTrimmed(char c)
{
    return static_cast<unsigned char>(c) <= ' ';
}

QString NextResultLine(QByteArray& timerReply)
{
    const qsizetype cr = timerReply.indexOf(CR);
    if (cr < 0)
        return QString();
    // The character before the CR is the timer's line separator, not part of the line.
    QByteArray line = timerReply.left(std::max<qsizetype>(cr - 1, 0));
    timerReply.remove(0, cr + 1);

    if (line.contains('#'))
        return line.size() >= 2 ? QString(QLatin1Char(line[1])) : QString();

    qsizetype b = 0, e = line.size();
    while (b < e && isTrimmed(line[b]))
        ++b;
    while (e > b && isTrimmed(line[e - 1]))
        --e;
    const QString t = QString::fromLatin1(line.mid(b, e - b));
    // The timer sends digits only. A point, a sign or a letter is judged on the line as sent:
    // after the point below is put in, "12.8000" would pass for a time the timer never sent.
    if (!allDigits(t))
        return QString(QLatin1Char(Malformed));
    switch (t.size()) {
    case 4:
        return "0." + t;
    case 5:
        return t.left(1) + "." + t.mid(1);
    case 6:
        return t.left(2) + "." + t.mid(2);
    default:
        return t;
    }
}

std::optional<qint64> timeTenThousandths(const QString& text)
{
    // The timer sends digits only; NextResultLine puts a point before the last four of
    // 4 to 6 of them and leaves 7 as they are.
    QString digits;
    if (text.size() == 7 && allDigits(text)) {
        digits = text;
    } else {
        const qsizetype point = text.indexOf(u'.');
        if (point < 1 || point > 2 || text.size() != point + 5)
            return std::nullopt;
        digits = text.left(point) + text.mid(point + 1);
        if (!allDigits(digits))
            return std::nullopt;
    }
    qint64 value = 0;
    for (QChar c : digits)
        value = value * 10 + (c.unicode() - u'0');
    return value;
}

bool parseSeconds(const QString& text, double* seconds)
{
    const std::optional<qint64> t = timeTenThousandths(text);
    if (t && seconds)
        *seconds = static_cast<double>(*t) / 10000.0;
    return t.has_value();
}

} // namespace TimerProtocol
