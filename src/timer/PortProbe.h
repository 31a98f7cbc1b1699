#pragma once

#include "SerialPort.h"

#include <QByteArray>
#include <memory>

// One attempt to find the timer on one port, on its own clock of 55 ms ticks: open the port, let
// the line settle, send the identification probe, collect the answer up to its line end or until
// twenty polls in a row found nothing, then pause. Nothing here waits: the caller moves every
// probe on at each tick, so several ports can be tried side by side.
class PortProbe
{
public:
    static constexpr int TicksAfterOpen = 9;
    static constexpr int TicksAfterAttempt = 5;
    static constexpr int EmptyPollsEndingReply = 20;

    enum class Result { Pending, NotFound, Silent, Answered };

    // Selects and opens the port on the given port object at tick `now`.
    PortProbe(int portNumber, std::unique_ptr<SerialPort> port, qint64 now);

    // Goes as far as tick `now` allows; the result once the attempt (its pause included) is over.
    Result advance(qint64 now);
    Result result() const { return m_stage == Stage::Over ? m_result : Result::Pending; }
    int portNumber() const { return m_portNumber; }
    // The port object, open when the timer answered on it.
    std::unique_ptr<SerialPort> takePort() { return std::move(m_port); }

private:
    enum class Stage { Settling, Listening, Pausing, Over };

    bool waiting(qint64 now) const { return now - m_waitFrom <= m_waitTicks; }
    void waitFrom(qint64 now, int ticks);
    void finish(Result result, qint64 now);

    int m_portNumber;
    std::unique_ptr<SerialPort> m_port;
    Stage m_stage = Stage::Settling;
    Result m_result = Result::Pending;
    qint64 m_waitFrom = 0;
    int m_waitTicks = 0;
    int m_emptyPolls = 0;
    QByteArray m_reply;
};
