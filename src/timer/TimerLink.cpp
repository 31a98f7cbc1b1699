#include "TimerLink.h"

#include "DeviceSerialPort.h"
#include "PortMap.h"
#include "PortMemory.h"
#include "PortProbe.h"
#include "TimerProtocol.h"
#include "core/BusyGuard.h"
#include "core/Dialogs.h"
#include "core/HkError.h"
#include "core/Links.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <vector>

namespace {
constexpr int PauseBeforeSendMs = 10;

const QString LostCaption = "    Connection to Korvex II has been LOST!";
const QString LostOnPut = "Connection to Korvex II has been LOST!\n Will attempt automatic reconnect. (put) ";
const QString LostOnGet = "Connection to Korvex II has been LOST!\n Will attempt automatic reconnect. (get)";

qint64 steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
} // namespace

TimerLink::TimerLink(Dialogs& dialogs, PortMemory& portMemory, PortFactory makePort, QObject* parent)
    : QObject(parent), m_dialogs(dialogs), m_portMemory(portMemory), m_makePort(std::move(makePort))
{
    if (!m_makePort)
        m_makePort = [] { return std::make_unique<DeviceSerialPort>(); };
    m_port = m_makePort();
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { m_quitting = true; });
}

TimerLink::~TimerLink() = default;

qint64 TimerLink::tickCount()
{
    return steadyMs() / TickMs;
}

void TimerLink::WaitTicks(int n)
{
    if (n < 1)
        return;
    const qint64 start = tickCount();
    while (!m_quitting && tickCount() - start <= n)
        waitForNextTick();
}

void TimerLink::waitForNextTick()
{
    // Sleep in the event loop until the next tick boundary, so the UI stays live.
    const int toNextTick = static_cast<int>(TickMs - steadyMs() % TickMs);
    QEventLoop loop;
    QTimer::singleShot(toNextTick, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

void TimerLink::setConnected(bool connected)
{
    if (m_timerConnected == connected)
        return;
    m_timerConnected = connected;
    emit connectedChanged(connected);
}

void TimerLink::setCaptions(const QString& caption)
{
    emit windowCaptionChanged(caption);
    emit searchCaptionChanged(caption);
}

void TimerLink::connectionLost(const QString& message)
{
    setConnected(false);
    if (m_searching) {
        // Inside a search a failing port is just one that did not answer.
        m_port->select(m_port->portNumber());
        return;
    }
    m_port->select(0);
    if (m_quitting)
        return;
    emit windowCaptionChanged(m_captionPrefix + LostCaption);
    m_dialogs.notice(message);
    CheckForSerial();
}

bool TimerLink::SendTimerCommand(const QByteArray& command)
{
    QThread::msleep(PauseBeforeSendMs);
    if (m_port->write(command + TimerProtocol::CR))
        return true;
    connectionLost(LostOnPut);
    return false;
}

QByteArray TimerLink::QueryTimer(const QByteArray& command)
{
    if (!m_port->write(command + TimerProtocol::CR)) {
        connectionLost(LostOnGet);
        return QByteArray();
    }
    char last = ' ';
    m_timerReply.clear();
    int idle = 0;
    while (last != TimerProtocol::LF && idle < PortProbe::EmptyPollsEndingReply) {
        if (m_port->failed()) {
            connectionLost(LostOnGet);
            return QByteArray();
        }
        if (m_port->charReady()) {
            last = m_port->readChar();
            m_timerReply.append(last);
            idle = 0;
        } else {
            WaitTicks(1);
            ++idle;
        }
    }
    return m_timerReply;
}

PortProbe::Result TimerLink::tryPort(int portNumber)
{
    PortProbe probe(portNumber, m_makePort(), tickCount());
    while (!m_quitting && probe.advance(tickCount()) == PortProbe::Result::Pending)
        waitForNextTick();
    // The link goes on with this port object: open when the timer answered on it.
    m_port = probe.takePort();
    setConnected(probe.result() == PortProbe::Result::Answered);
    return probe.result();
}

bool TimerLink::fullSearch(int* foundPort, BusyGuard& busy)
{
    for (;;) {
        busy.progressStart(PortMap::MaxPort);
        // Every port is tried at once, each on its own clock, and told in port order: the lowest
        // answering port wins, and the search takes as long as the slowest port, not the sum.
        m_port->select(0); // a port open here could not be opened again by its probe
        std::vector<PortProbe> probes;
        probes.reserve(PortMap::MaxPort);
        const qint64 start = tickCount();
        for (int n = 1; n <= PortMap::MaxPort; ++n)
            probes.emplace_back(n, m_makePort(), start);
        std::size_t told = 0;
        auto tellTrying = [&] {
            const int n = probes[told].portNumber();
            busy.progressTo(n);
            setCaptions("Trying Com " + QString::number(n) + ".");
        };
        tellTrying();
        while (!m_quitting && told < probes.size()) {
            const qint64 now = tickCount();
            for (std::size_t i = told; i < probes.size(); ++i)
                probes[i].advance(now);
            while (told < probes.size() && probes[told].result() != PortProbe::Result::Pending) {
                PortProbe& probe = probes[told];
                const QString com = "Com " + QString::number(probe.portNumber());
                if (probe.result() == PortProbe::Result::Answered) {
                    busy.progressTo(PortMap::MaxPort);
                    m_port = probe.takePort();
                    setConnected(true);
                    *foundPort = probe.portNumber();
                    return true;
                }
                setCaptions(
                    com + (probe.result() == PortProbe::Result::Silent ? " not available." : " not found."));
                if (++told < probes.size())
                    tellTrying();
            }
            if (told < probes.size())
                waitForNextTick();
        }
        probes.clear(); // closes every port still open
        busy.progressTo(PortMap::MaxPort);
        if (m_quitting)
            return false;
        const QString text = " No available Serial Ports or Korvex II not found.\n"
                             "         OK - Continue for Racer data entry only.\n"
                             "    Retry - You MUST have a Serial Port for connection.\n"
                             "    Is Korvex II connected and its Red Led blinking?\n"
                             "          Help at " +
                             Links::usbPage();
        // Closing the box, or Enter, continues without the timer: a search costs a minute.
        if (m_dialogs.confirm(text, {Dialogs::Button::Retry, Dialogs::Button::Ok}, Dialogs::Button::Ok) !=
            Dialogs::Button::Retry) {
            m_port->select(0);
            return false;
        }
    }
}

void TimerLink::CheckForSerial()
{
    if (m_searching)
        return; // a search never runs inside itself
    m_searching = true;
    // The operator answers the search's questions with the normal cursor.
    BusyGuard busy(m_busy, BusyGuard::Scope::Window);
    auto done = qScopeGuard([this, &busy] {
        emit windowCaptionChanged(m_captionPrefix + m_raceName);
        busy.restore();
        emit searchShown(false);
        emit searchFinished();
        m_searching = false;
    });

    const QString nameRead = m_portMemory.loadName();
    const int remembered = PortMemory::portFromName(nameRead);
    // Closes the port in use: the probe opens the device afresh.
    m_port->select(remembered);

    emit searchShown(true);

    const QString p = QString::number(remembered);
    setCaptions("Confirming Com " + p + ".");
    int found = 0;
    bool byFullSearch = false;
    const PortProbe::Result a = tryPort(remembered);
    if (m_quitting)
        return; // the program is closing: nothing to ask any more
    if (a == PortProbe::Result::Answered) {
        found = remembered;
    } else {
        emit portStatusChanged("COM fail");
        bool search = true;
        if (a == PortProbe::Result::Silent) {
            m_dialogs.notice(
                "Com Port " + p +
                " has failed connection\nto Korvex II. Check wiring,\nthen click OK to do a full search.");
        } else {
            // No icon; Ignore is the default and what closing the box means.
            search =
                m_dialogs.confirmPlain("Expected Com Port " + p +
                                           " not found.\n\nRetry to search all ports.\n\n"
                                           "Ignore to continue for data entry\nwithout Korvex II connected.",
                                       {Dialogs::Button::Retry, Dialogs::Button::Ignore},
                                       Dialogs::Button::Ignore) == Dialogs::Button::Retry;
        }
        if (search) {
            byFullSearch = true;
            fullSearch(&found, busy);
        }
    }
    if (found == 0 || m_quitting)
        return;

    ReadTimerSettings();
    if (!m_timerConnected)
        return; // the line went while the settings were read
    const QString n = QString::number(found);
    setCaptions(m_captionPrefix + "  Korvex II found on COM " + n);
    rememberPort(nameRead, found);
    if (byFullSearch)
        m_dialogs.notice("Korvex II found on COM " + n);
}

void TimerLink::rememberPort(const QString& nameRead, int portNumber)
{
    m_portMemory.storeName(PortMemory::nameWithPort(nameRead, portNumber));
}

void TimerLink::ReadTimerSettings()
{
    const QByteArray reply = QueryTimer(TimerProtocol::settingsRequest());
    TimerValues before = m_ownValues;
    TimerValues after;
    if (m_readBack) {
        after = m_readBack(reply, m_settings, before);
    } else {
        m_settings.applySettingsReply(reply, m_ownValues);
        after = m_ownValues;
    }
    // The timer's values win, but a timer that lost its memory must not change a race's tie
    // rule unnoticed.
    const QStringList changes = TimerSettings::describeReplaced(before, after);
    if (!changes.isEmpty()) {
        qWarning().noquote() << "The timer's settings replaced the race's:" << changes.join("; ");
        if (!m_replacedRaceValues)
            m_replacedRaceValues = before;
    }
    if (reply.size() >= 7 && !m_settings.firmwareVersion.isEmpty())
        emit firmwareVersionRead(m_settings.versionCaption());
    emit portStatusChanged("COM " + QString::number(m_port->portNumber()));
    emit timerSettingsRead();
    if (!changes.isEmpty())
        emit raceValuesReplaced(changes);
}

void TimerLink::forgetReplacedValues()
{
    if (!m_replacedRaceValues)
        return;
    m_replacedRaceValues.reset();
    emit raceValuesReplaced({});
}

QString TimerLink::NextResultLine()
{
    return TimerProtocol::NextResultLine(m_timerReply);
}

void TimerLink::sendTieTime(double tieTimeMs)
{
    if (m_timerConnected)
        SendTimerCommand(TimerProtocol::tieTimeCommand(tieTimeMs));
}

void TimerLink::sendEndTime(int endTimeSeconds)
{
    if (m_timerConnected)
        SendTimerCommand(TimerProtocol::endTimeCommand(endTimeSeconds));
}

void TimerLink::sendAnnounceStyle(int style)
{
    if (m_timerConnected)
        SendTimerCommand(TimerProtocol::announceCommand(style));
}

void TimerLink::sendAudioTest()
{
    if (m_timerConnected)
        SendTimerCommand(TimerProtocol::audioTestCommand());
}

void TimerLink::sendLaneCount(int laneCount)
{
    if (m_timerConnected)
        SendTimerCommand(TimerProtocol::laneCountCommand(laneCount));
}

void TimerLink::sendResetLine()
{
    if (!m_timerConnected)
        return;
    for (const QByteArray& piece : TimerProtocol::resetLinePieces())
        if (!m_port->write(piece))
            throw HkError(QString("The reset could not be sent to the Korvex II on COM %1.\n"
                                  "Check the cable, then show the Setup tab to search for the timer again.")
                              .arg(m_port->portNumber()));
}

bool TimerLink::sendHeatStart(int laneMask)
{
    return m_timerConnected && SendTimerCommand(TimerProtocol::heatStartLine(laneMask));
}

void TimerLink::sendPause()
{
    if (m_timerConnected)
        SendTimerCommand(TimerProtocol::pauseLine());
}

void TimerLink::sendRecordPhrase()
{
    if (m_timerConnected)
        SendTimerCommand(TimerProtocol::recordPhraseCommand());
}

void TimerLink::discardWaiting()
{
    while (!m_port->failed() && m_port->charReady())
        m_port->readChar();
}

void TimerLink::startResultBlockWait()
{
    m_timerReply.clear();
    m_block.clear();
    // What arrived while nobody waited belongs to no heat, a stray "!" included.
    discardWaiting();
    m_blockWait = true;
    armBlockTick();
}

void TimerLink::endResultBlockWait()
{
    if (!m_blockWait)
        return;
    m_blockWait = false;
    m_blockTick->stop();
    m_block.clear();
    // A block on its way now belongs to a heat nobody waits for any more.
    discardWaiting();
}

void TimerLink::armBlockTick()
{
    if (!m_blockTick) {
        m_blockTick = new QTimer(this);
        m_blockTick->setSingleShot(true);
        m_blockTick->setTimerType(Qt::PreciseTimer);
        connect(m_blockTick, &QTimer::timeout, this, &TimerLink::blockTick);
    }
    // On the tick boundary, as every wait of the link, so a block is read at most a tick after it came.
    m_blockTick->start(static_cast<int>(TickMs - steadyMs() % TickMs));
}

void TimerLink::blockTick()
{
    if (!m_blockWait)
        return;
    if (m_quitting) {
        m_blockWait = false;
        return;
    }
    // Runs from the event loop: an error of the search or of whoever takes the block is told
    // here, never let through Qt's event delivery.
    try {
        if (m_port->failed()) {
            m_blockWait = false;
            m_block.clear();
            connectionLost(LostOnGet);
            emit lineLost();
            return;
        }
        bool complete = false;
        while (!complete && m_port->charReady()) {
            const char c = m_port->readChar();
            m_block.append(c);
            complete = c == TimerProtocol::BlockEnd;
        }
        if (!complete) {
            armBlockTick();
            return;
        }
        m_blockWait = false;
        m_timerReply = m_block;
        m_block.clear();
        discardWaiting();
        emit resultBlockReceived();
    } catch (const HkError& e) {
        m_dialogs.critical(e.message());
    }
}
