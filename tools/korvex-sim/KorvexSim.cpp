/*
 * Emulates a Korvex II timer on a pseudo-terminal. open() makes the pty and the optional link, log
 * and sent files, then loads the saved settings and the fixed results. run() polls the master side
 * and splits incoming bytes into CR-terminated lines for handleLine, which answers identification
 * and settings queries and applies settings commands. A heat start prepares a result block that
 * run() sends once its delay has passed. The block comes from the fixed results in file order or
 * is generated randomly, and may be replaced by garbage or cut short. Settings changed over the
 * line are written to the state file so they survive a restart.
 */
#include "KorvexSim.h"

#include "timer/TimerProtocol.h"

#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTextStream>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

using namespace TimerProtocol;

namespace {
// Uses a monotonic clock, so heat delays are not disturbed by wall-clock changes.
qint64 nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
} // namespace

// The generator is seeded from the options, so the same seed and command sequence reproduce the
// same random results.
KorvexSim::KorvexSim(SimOptions options) : m_opt(std::move(options)), m_random(m_opt.seed) {}

KorvexSim::~KorvexSim()
{
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
    // The path is removed only while it is still a symlink, so a regular file there is left alone.
    if (!m_opt.linkPath.isEmpty() && QFileInfo(m_opt.linkPath).isSymLink())
        QFile::remove(m_opt.linkPath);
}

// On any failure, error gets a message and false is returned; descriptors already opened are left
// for the destructor to close.
bool KorvexSim::open(QString* error)
{
    m_master = posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0) {
        *error = "cannot open a pseudo-terminal";
        return false;
    }
    // ptsname gives the slave's path, which is the device the program under test opens as its
    // serial port.
    m_deviceName = QString::fromLocal8Bit(ptsname(m_master));
    m_slave = ::open(m_deviceName.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    if (m_slave < 0) {
        *error = "cannot open " + m_deviceName;
        return false;
    }
    // Raw from the start: an echoing line would hand our own answers back to us.
    termios t{};
    tcgetattr(m_slave, &t);
    cfmakeraw(&t);
    cfsetspeed(&t, B9600);
    tcsetattr(m_slave, TCSANOW, &t);
    // The master is non-blocking, so a write to a full buffer returns instead of stalling; send()
    // handles that by retrying.
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);

    if (!m_opt.linkPath.isEmpty()) {
        // Any old link or file at the path is removed first, because QFile::link does not replace
        // an existing one.
        QFile::remove(m_opt.linkPath);
        if (!QFile::link(m_deviceName, m_opt.linkPath)) {
            *error = "cannot make the link " + m_opt.linkPath;
            return false;
        }
    }
    if (!m_opt.logPath.isEmpty()) {
        m_log.setFileName(m_opt.logPath);
        // Unbuffered append mode, so each write goes straight to the file.
        if (!m_log.open(QIODevice::Append | QIODevice::Unbuffered)) {
            *error = "cannot write the log " + m_opt.logPath;
            return false;
        }
    }
    if (!m_opt.sentPath.isEmpty()) {
        m_sent.setFileName(m_opt.sentPath);
        if (!m_sent.open(QIODevice::Append | QIODevice::Unbuffered)) {
            *error = "cannot write " + m_opt.sentPath;
            return false;
        }
    }
    // The state is loaded before the fixed results, and a failure in either makes open fail.
    return loadState(error) && loadResults(error);
}

// The state file holds "key=value" lines; a missing file is a timer fresh from the factory,
// which keeps the values of the command line.
bool KorvexSim::loadState(QString* error)
{
    if (m_opt.statePath.isEmpty())
        return true;
    QFile f(m_opt.statePath);
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = "cannot read the state " + m_opt.statePath;
        return false;
    }
    while (!f.atEnd()) {
        // A line without '=' gives eq = -1, so mid(0) is parsed and then discarded by the eq < 0
        // check; lines with non-numeric values are skipped as well.
        const QByteArray line = f.readLine().trimmed();
        const qsizetype eq = line.indexOf('=');
        bool ok = false;
        const int v = line.mid(eq + 1).toInt(&ok);
        if (eq < 0 || !ok)
            continue;
        const QByteArray key = line.left(eq);
        // Out-of-range values are ignored and the command-line value stays; for example, "tie=25"
        // keeps whatever --tie gave.
        if (key == "tie" && v >= 0 && v <= 20)
            m_opt.tie = v;
        else if (key == "end" && v >= 0 && v <= 191)
            m_opt.end = v;
        else if (key == "lanes" && v >= 1 && v <= 63)
            m_opt.laneMask = v;
        else if (key == "style" && v >= 0 && v <= 4)
            m_opt.style = v;
    }
    return true;
}

// Rewrites the whole file from the current settings; handleLine calls it only after a settings
// command took effect.
void KorvexSim::saveState()
{
    if (m_opt.statePath.isEmpty())
        return;
    QFile f(m_opt.statePath);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return; // a memory that cannot be kept is one that is lost at the next start
    // Writes one key per line in the form loadState reads back.
    f.write(QString("tie=%1\nend=%2\nlanes=%3\nstyle=%4\n")
                .arg(m_opt.tie)
                .arg(m_opt.end)
                .arg(m_opt.laneMask)
                .arg(m_opt.style)
                .toLatin1());
}

bool KorvexSim::loadResults(QString* error)
{
    // Unlike the state file, a results path that is set but cannot be opened is an error.
    if (m_opt.resultsPath.isEmpty())
        return true;
    QFile f(m_opt.resultsPath);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = "cannot read " + m_opt.resultsPath;
        return false;
    }
    int lineNo = 0;
    while (!f.atEnd()) {
        const QString line = QString::fromLatin1(f.readLine()).trimmed();
        ++lineNo;
        // Blank lines and // comments are skipped but still counted, so error messages give the
        // true line number.
        if (line.isEmpty() || line.startsWith("//"))
            continue;
        // A raw: line is queued as its unescaped bytes, for blocks that are not a plain list of
        // finishers.
        if (line.startsWith("raw:")) {
            m_fixedBlocks.append(SimOptions::unescape(line.mid(4)));
            continue;
        }
        QList<Finish> finishes;
        for (const QString& token : line.split(' ', Qt::SkipEmptyParts)) {
            const QStringList parts = token.split(':');
            bool laneOk = false, timeOk = false;
            const int lane = parts.value(0).toInt(&laneOk);
            const double seconds = QLocale::c().toDouble(parts.value(1), &timeOk);
            if (parts.size() != 2 || !laneOk || lane < 1 || lane > 6 || !timeOk || seconds < 0) {
                *error = QString("%1 line %2: expected lane:seconds pairs, e.g. 3:2.5012 1:2.6120")
                             .arg(m_opt.resultsPath)
                             .arg(lineNo);
                return false;
            }
            // Seconds become tenths of a millisecond, rounded to the nearest; for example, 3.1
            // becomes 31000.
            finishes.append({lane, std::llround(seconds * 10000.0)});
        }
        // Each valid line becomes one queued block, and the blocks are used one per heat in file
        // order.
        m_fixedBlocks.append(blockFor(finishes));
    }
    return true;
}

QByteArray KorvexSim::lineEnd() const
{
    // LF ends one-line answers unless --no-lf asked for none.
    return m_opt.noLineEnd ? QByteArray() : QByteArray(1, LF);
}

QByteArray KorvexSim::settingsReply() const
{
    QByteArray r;
    // Each setting goes out as one value byte, in the order tie, end, lanes, style, followed by
    // the firmware numbers.
    r.append(valueByte(m_opt.tie));
    r.append(valueByte(m_opt.end));
    r.append(valueByte(m_opt.laneMask));
    r.append(valueByte(m_opt.style));
    for (int v : m_opt.firmware)
        r.append(valueByte(v));
    return r + lineEnd();
}

// For example, lane 3 at 25012 gives "#3 \r 25012 \r". BlockEnd follows the last finisher, so an
// empty list is BlockEnd alone.
QByteArray KorvexSim::blockFor(const QList<Finish>& finishes)
{
    // Each line: its text, a separator and CR; the time as digits with a space before.
    QByteArray block;
    for (const Finish& f : finishes) {
        block += "#" + QByteArray::number(f.lane) + " \r";
        block += " " + QByteArray::number(f.tenThousandths) + " \r";
    }
    return block + BlockEnd;
}

QList<KorvexSim::Finish> KorvexSim::randomFinishes(int lanes)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    QList<Finish> out;
    for (int lane = 1; lane <= 6; ++lane) {
        // Lane n is bit n-1 of the mask, so mask 5 runs lanes 1 and 3.
        if (!(lanes & (1 << (lane - 1))))
            continue;
        // With probability dnfRate a lane is dropped, like a car that did not finish.
        if (unit(m_random) < m_opt.dnfRate)
            continue;
        // Outer lanes run a touch slower on most tracks.
        const double seconds = 2.5 + 1.45 * unit(m_random) + 0.008 * (lane - 1);
        out.append({lane, std::llround(seconds * 10000.0)});
    }
    // Finishers are sorted fastest first, the order in which they appear in a block.
    std::sort(out.begin(), out.end(),
              [](const Finish& a, const Finish& b) { return a.tenThousandths < b.tenThousandths; });
    std::uniform_int_distribution<int> withinTie(0, std::max(0, m_opt.tie));
    // With probability tieRate, a car's time is reset to the car ahead's time plus 0 to tie
    // ten-thousandths, so it lands within the tie window; tie 0 gives an exact tie.
    for (qsizetype i = 1; i < out.size(); ++i)
        if (unit(m_random) < m_opt.tieRate)
            out[i].tenThousandths = out[i - 1].tenThousandths + withinTie(m_random);
    if (m_opt.end > 0) {
        // end counts quarter seconds of 2500 ten-thousandths each; for example, end 12 drops
        // finishers slower than 3 s, and end 0 keeps them all.
        const qint64 limit = static_cast<qint64>(m_opt.end) * 2500; // quarter seconds
        out.erase(
            std::remove_if(out.begin(), out.end(), [&](const Finish& f) { return f.tenThousandths > limit; }),
            out.end());
    }
    return out;
}

QByteArray KorvexSim::resultBlock(int heatLaneMask)
{
    // Heat numbers start at 1 and count every block requested, fixed or random; the --garbage and
    // --truncate lists refer to these numbers.
    ++m_heatNumber;
    // Only lanes that are both started and enabled on the timer run; & 63 keeps just the six lane
    // bits.
    const int lanes = heatLaneMask & m_opt.laneMask & 63;
    // Fixed blocks are used up first, one per heat, and later heats are random.
    QByteArray block = m_fixedBlocks.isEmpty() ? blockFor(randomFinishes(lanes)) : m_fixedBlocks.takeFirst();
    if (m_opt.garbageHeats.contains(m_heatNumber)) {
        static const char junk[] = "#?0123456789 \r~@ABCxyz";
        // The upper bound of sizeof - 2 leaves the terminating NUL out of the picks; the result is
        // forty random bytes followed by BlockEnd.
        std::uniform_int_distribution<int> pick(0, sizeof(junk) - 2);
        block.clear();
        for (int i = 0; i < 40; ++i)
            block.append(junk[pick(m_random)]);
        block.append(BlockEnd);
    } else if (m_opt.truncatedHeats.contains(m_heatNumber)) {
        // Half the block is kept and any BlockEnd in it is removed, so the receiver never sees the
        // block end.
        block.truncate(block.size() / 2);
        block.replace(BlockEnd, "");
    }
    return block;
}

QByteArray KorvexSim::resultsLine(const QByteArray& block)
{
    // Only a block made entirely of finisher lines followed by a final '!' counts as plain;
    // anything else falls through to the raw form.
    static const QRegularExpression finishers("^(#[1-6] \r \\d+ \r)+!$");
    static const QRegularExpression finisher("#([1-6]) \r (\\d+) \r");
    const QString text = QString::fromLatin1(block);
    if (finishers.match(text).hasMatch()) {
        QByteArrayList out;
        for (const QRegularExpressionMatch& m : finisher.globalMatch(text)) {
            const qint64 t = m.captured(2).toLongLong();
            // Turns ten-thousandths back into seconds with four decimals; for example, lane 3 at
            // 30005 gives "3:3.0005".
            out << m.captured(1).toLatin1() + ':' + QByteArray::number(t / 10000) + '.' +
                       QByteArray::number(t % 10000).rightJustified(4, '0');
        }
        return out.join(' ');
    }
    // Anything else (junk, a cut block, no finisher at all) escaped, so the line reads back as
    // the same bytes.
    QByteArray raw = "raw:";
    // These escapes are the ones SimOptions::unescape reads, so loadResults rebuilds the same
    // bytes; for example, byte 127 becomes \x7f.
    for (const char c : block) {
        if (c == '\\')
            raw += "\\\\";
        else if (c == '\r')
            raw += "\\r";
        else if (c == '\n')
            raw += "\\n";
        else if (c < 32 || c > 126)
            raw += "\\x" + QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(2, '0');
        else
            raw += c;
    }
    return raw;
}

void KorvexSim::send(const QByteArray& bytes)
{
    // Silent mode drops every answer and result block.
    if (m_opt.silent || bytes.isEmpty())
        return;
    qsizetype done = 0;
    while (done < bytes.size()) {
        // A partial write resumes where it stopped; when the buffer is full, it waits 1 ms and
        // retries until every byte is written.
        const ssize_t n = ::write(m_master, bytes.constData() + done, bytes.size() - done);
        if (n > 0)
            done += n;
        else
            ::usleep(1000);
    }
}

void KorvexSim::handleLine(const QByteArray& line)
{
    if (line == IdentProbe) {
        // Any --stale bytes are sent just before the identification answer.
        send(m_opt.stale + IdentAnswer + lineEnd());
        return;
    }
    // Every other line is a run of two-byte commands: command character and value byte.
    bool settingsTaken = false;
    // Reads the line in pairs, and a trailing unpaired byte is ignored.
    for (qsizetype i = 0; i + 1 < line.size(); i += 2) {
        const char command = line[i];
        const int n = valueOf(line[i + 1]);
        switch (command) {
        case '0':
            // Only "00" asks for the settings; '0' with any other value byte does nothing.
            if (line[i + 1] == '0')
                send(settingsReply());
            break;
        case '1':
            if (n >= 0 && n <= 20) {
                m_opt.tie = n;
                settingsTaken = true;
            }
            break;
        case '2':
            if (n >= 0) {
                m_opt.end = n;
                settingsTaken = true;
            }
            break;
        case '3':
            // A positive mask starts a heat: the block is built now and sent by run() delayMs
            // later, and a new start replaces any block still pending.
            if (n > 0) {
                m_pendingBlock = resultBlock(n);
                m_pendingDueMs = nowMs() + m_opt.delayMs;
            } else {
                // Zero, or a value byte valueOf rejects, cancels the pending send; the block is
                // kept but never sent unless a later start replaces it.
                m_pendingDueMs = -1; // pause: the heat is off
            }
            break;
        case '4':
            if (n >= 0 && n <= 4) {
                m_opt.style = n;
                settingsTaken = true;
            }
            break;
        case 'e':
            if (n >= 1 && n <= 63) {
                m_opt.laneMask = n;
                settingsTaken = true;
            }
            break;
        default: // "5A", "7A", phrases: nothing to answer
            break;
        }
    }
    // The state is saved once per line, after all its commands, and only if a setting changed.
    if (settingsTaken)
        saveState();
}

int KorvexSim::run(const std::atomic<bool>& stop)
{
    char buf[512];
    while (!stop && !m_hangUp) {
        int timeout = 100;
        if (m_pendingDueMs >= 0)
            timeout = static_cast<int>(std::clamp<qint64>(m_pendingDueMs - nowMs(), 0, 100));
        pollfd p{m_master, POLLIN, 0};
        const int ready = ::poll(&p, 1, timeout);
        if (ready > 0 && (p.revents & POLLIN)) {
            const ssize_t n = ::read(m_master, buf, sizeof buf);
            if (n > 0) {
                // Every byte read is logged before parsing, including the line that triggers a
                // hang-up.
                if (m_log.isOpen())
                    m_log.write(buf, n);
                for (ssize_t i = 0; i < n && !m_hangUp; ++i) {
                    // Only CR ends a command line; LF and every other byte are kept in it.
                    if (buf[i] != CR) {
                        m_line.append(buf[i]);
                        continue;
                    }
                    ++m_linesReceived;
                    // The hang-up fires on that line instead of handling it, and the remaining
                    // buffered bytes are dropped.
                    if (m_opt.disconnectAfterLines > 0 && m_linesReceived >= m_opt.disconnectAfterLines) {
                        m_hangUp = true;
                        break;
                    }
                    handleLine(m_line);
                    m_line.clear();
                }
            }
        } else if (ready > 0) {
            ::usleep(20000); // nothing readable but woken: do not spin
        }
        // Checked after reading, so a block that fell due during a read still goes out in the same
        // pass.
        if (m_pendingDueMs >= 0 && nowMs() >= m_pendingDueMs) {
            m_pendingDueMs = -1;
            send(m_pendingBlock);
            if (m_sent.isOpen() && !m_opt.silent)
                m_sent.write(resultsLine(m_pendingBlock) + '\n');
        }
    }
    // A stop request and a scripted hang-up both return 0.
    return 0;
}
