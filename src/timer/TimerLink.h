#pragma once

#include "PortProbe.h"
#include "SerialPort.h"
#include "TimerSettings.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class BusyIndicator;
class BusyGuard;
class Dialogs;
class PortMemory;
class QTimer;

// The connection to the Korvex II: finds it on a serial port, keeps the connection state,
// writes command lines and collects one-line answers, and mirrors the timer's settings.
// It tells the operator things only through Dialogs and shows its progress through signals
// that the main window binds to.
class TimerLink : public QObject
{
    Q_OBJECT

public:
    static constexpr int TickMs = 55;

    // Makes the port objects the link talks through; the search makes one for every port it
    // tries at the same time. Without one the link uses the real serial devices.
    using PortFactory = std::function<std::unique_ptr<SerialPort>()>;

    TimerLink(Dialogs& dialogs, PortMemory& portMemory, PortFactory makePort = {}, QObject* parent = nullptr);
    ~TimerLink() override;

    // From the next search on, the ports are made here (a stand-in line, a simulator's).
    void setPortFactory(PortFactory makePort) { m_makePort = std::move(makePort); }

    // The main window is closed to input while the timer is looked for, with the progress
    // of a full search on its bar.
    void setBusyIndicator(BusyIndicator* busy) { m_busy = busy; }

    // Connection state.
    bool TimerConnected() const { return m_timerConnected; }
    // What was last collected from the timer; the heat-result wait fills it too.
    QByteArray& TimerReply() { return m_timerReply; }
    const QString& CaptionPrefix() const { return m_captionPrefix; }
    // The open race's name, for the main window caption after a search.
    void setRaceName(const QString& raceName) { m_raceName = raceName; }
    const QString& raceName() const { return m_raceName; }
    int portNumber() const { return m_port->portNumber(); }
    bool searching() const { return m_searching; }
    SerialPort& port() { return *m_port; }

    // What the timer reported about itself (lanes, firmware).
    TimerSettings& settings() { return m_settings; }
    const TimerSettings& settings() const { return m_settings; }
    // Where the timer's tie time, end time and announcement style are read back into: the
    // open race's settings once bound, else values of the link's own.
    template <class Settings> void bindSettings(Settings* race)
    {
        if (!race) {
            m_readBack = {};
            return;
        }
        m_readBack = [race](const QByteArray& reply, TimerSettings& timer, TimerValues& before) {
            before = {race->TieTime, race->EndTime, race->AnnounceStyle};
            timer.applySettingsReply(reply, *race);
            return TimerValues{race->TieTime, race->EndTime, race->AnnounceStyle};
        };
    }
    // The race's values as they were before the timer's reply replaced them, while one of
    // them differs and the operator has neither sent them back nor set new ones.
    const std::optional<TimerValues>& replacedRaceValues() const { return m_replacedRaceValues; }
    // The operator has settled the values (sent the race's or picked new ones).
    void forgetReplacedValues();

    // Waits n ticks of 55 ms (between n and n+1) while events are processed. Returns at
    // once for n < 1 and once stopWaiting() was called.
    void WaitTicks(int n);
    // Waits, events processed, until the next boundary of the 55 ms tick.
    void waitForNextTick();
    // Ends every wait at once, for good (the program is closing).
    void stopWaiting() { m_quitting = true; }
    bool quitting() const { return m_quitting; }

    // Writes command + CR after a 10 ms pause. A failed write is a lost connection (the timer is
    // looked for again); false then, even when it was found again.
    bool SendTimerCommand(const QByteArray& command);
    // Writes command + CR and collects the answer up to LF, or until 20 polls in a row
    // found nothing. A failure is a lost connection and gives an empty reply.
    QByteArray QueryTimer(const QByteArray& command);
    // Finds the timer: confirms the remembered port, else searches ports 1..20.
    void CheckForSerial();
    // Asks the timer for its settings and takes them over (into the bound settings too).
    void ReadTimerSettings();
    // Takes the next lane or time line off TimerReply.
    QString NextResultLine();

    // The Setup and Hidden screens' commands. Each is sent only while the timer is connected;
    // a failed write is a lost connection.
    void sendTieTime(double tieTimeMs);
    void sendEndTime(int endTimeSeconds);
    void sendAnnounceStyle(int style);
    void sendAudioTest();
    void sendLaneCount(int laneCount);

    // Running a heat. Each is sent only while the timer is connected; a failed write is a lost
    // connection. sendHeatStart tells whether the timer got the command.
    bool sendHeatStart(int laneMask);
    void sendPause();
    void sendRecordPhrase();

    // Collects a heat's result block, read on every 55 ms tick while the window goes on
    // reacting: characters already waiting are thrown away first (they belong to no heat, a
    // stray "!" included), then the waiting ones are taken up to and including a "!". The
    // complete block goes into TimerReply() and resultBlockReceived() tells it. A line failing
    // meanwhile is a lost connection, handled as everywhere, and then lineLost() is emitted.
    void startResultBlockWait();
    // Ends the collection for good: what arrived, or arrives later, is never delivered.
    void endResultBlockWait();
    bool waitingForResultBlock() const { return m_blockWait; }

    // Sends the reset line (tie 1.0 ms, end 7 s, style 2) straight to the port when
    // connected: no pause, no reconnection. A failed write throws HkError.
    void sendResetLine();

signals:
    // The main window's caption.
    void windowCaptionChanged(const QString& caption);
    // What the search is doing, for the main window and the search window alike.
    void searchCaptionChanged(const QString& caption);
    // The search window is shown while the timer is looked for.
    void searchShown(bool visible);
    void firmwareVersionRead(const QString& text); // "KX 2.16"
    void portStatusChanged(const QString& text);   // "COM fail" or "COM 7"
    // The search is over: the main window comes to the front.
    void searchFinished();
    // The settings were read back from the timer: the Setup screen shows them again.
    void timerSettingsRead();
    // The timer's reply changed some of the race's values: one line each, old → new; an
    // empty list once they are settled.
    void raceValuesReplaced(const QStringList& changes);
    void connectedChanged(bool connected);
    // A heat's result block is complete in TimerReply(); the collection has ended.
    void resultBlockReceived();
    // The line failed while a result block was awaited; the collection has ended.
    void lineLost();

private:
    PortProbe::Result tryPort(int portNumber);
    bool fullSearch(int* foundPort, BusyGuard& busy);
    void setCaptions(const QString& caption);
    void setConnected(bool connected);
    void connectionLost(const QString& message);
    void discardWaiting();
    void armBlockTick();
    void blockTick();
    void rememberPort(const QString& nameRead, int portNumber);
    static qint64 tickCount();

    Dialogs& m_dialogs;
    BusyIndicator* m_busy = nullptr;
    PortMemory& m_portMemory;
    PortFactory m_makePort;
    std::unique_ptr<SerialPort> m_port;
    TimerSettings m_settings;
    TimerValues m_ownValues;
    std::function<TimerValues(const QByteArray&, TimerSettings&, TimerValues&)> m_readBack;
    std::optional<TimerValues> m_replacedRaceValues;
    QByteArray m_timerReply;
    QString m_captionPrefix = "Korvex II - Heatkeeper - ";
    QString m_raceName;
    bool m_timerConnected = false;
    bool m_searching = false;
    bool m_quitting = false;
    bool m_blockWait = false;
    QByteArray m_block;
    QTimer* m_blockTick = nullptr;
};
