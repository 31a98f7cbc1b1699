/*
 * Steps one port probe through settling, sending, listening and pausing. Each advance() call runs
 * as many stages as the elapsed ticks allow. A port that fails to open still goes through the
 * pause.
 */
#include "PortProbe.h"

#include "TimerProtocol.h"

PortProbe::PortProbe(int portNumber, std::unique_ptr<SerialPort> port, qint64 now)
    : m_portNumber(portNumber), m_port(std::move(port))
{
    m_port->select(portNumber);
    if (m_port->open())
        waitFrom(now, TicksAfterOpen);
    else
        finish(Result::NotFound, now);
}

void PortProbe::waitFrom(qint64 now, int ticks)
{
    // As a wait of n ticks started now: over at the first tick more than n ticks later.
    m_waitFrom = now;
    m_waitTicks = ticks;
}

void PortProbe::finish(Result result, qint64 now)
{
    m_result = result;
    m_stage = Stage::Pausing;
    waitFrom(now, TicksAfterAttempt);
}

PortProbe::Result PortProbe::advance(qint64 now)
{
    // Runs several stages in one call when the caller is late, for example pausing and then
    // ending.
    while (m_stage != Stage::Over && !waiting(now)) {
        switch (m_stage) {
        case Stage::Settling:
            // A failed write still ends in the pause, with the result Silent.
            if (!m_port->write(TimerProtocol::IdentProbe + TimerProtocol::CR)) {
                finish(Result::Silent, now);
                break;
            }
            m_stage = Stage::Listening;
            break;
        case Stage::Listening: {
            if (m_port->failed()) {
                finish(Result::Silent, now);
                break;
            }
            bool lineEnded = false;
            // Reading stops at LF, and any later characters wait for a later probe.
            while (!lineEnded && m_port->charReady()) {
                const char c = m_port->readChar();
                m_reply.append(c);
                m_emptyPolls = 0;
                lineEnded = c == TimerProtocol::LF;
            }
            // m_emptyPolls is reset by every character read. The probe ends at the 21st poll in a
            // row that reads nothing.
            if (lineEnded || m_emptyPolls >= EmptyPollsEndingReply) {
                // An answer counts without its line end too.
                finish(m_reply.contains(TimerProtocol::IdentAnswer) ? Result::Answered : Result::Silent, now);
                break;
            }
            ++m_emptyPolls;
            // A wait of 1 tick ends two ticks later, so polls come two ticks apart.
            waitFrom(now, 1);
            break;
        }
        case Stage::Pausing:
            m_stage = Stage::Over;
            break;
        case Stage::Over:
            break;
        }
    }
    return result();
}
