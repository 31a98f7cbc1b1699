#pragma once

#include "timer/SerialPort.h"
#include "timer/TimerProtocol.h"

#include <QByteArray>

// A timer line whose bytes arrive exactly when the test hands them over, so a whole block can
// be at the port, unread, between two of the link's ticks. It answers the identification probe
// and the settings request at once: tie 1.0 ms, end 7 s, lanes 1-4, style 2, firmware 2.16.
class HeldPort : public SerialPort
{
public:
    QByteArray written;

    void deliver(const QByteArray& bytes) { m_in += bytes; }
    // The cable is pulled: the line fails from now on.
    void fail() { m_failed = true; }

    void select(int portNumber) override
    {
        m_port = portNumber;
        m_open = false;
    }
    int portNumber() const override { return m_port; }
    bool open() override { return m_open = m_port > 0; }
    bool isOpen() const override { return m_open; }
    bool write(const QByteArray& bytes) override
    {
        if (!m_open || m_failed)
            return false;
        written += bytes;
        if (bytes == TimerProtocol::IdentProbe + "\r")
            m_in += TimerProtocol::IdentAnswer + "\n";
        else if (bytes == "00\r")
            m_in += QByteArray("J\\OBBAF\n");
        return true;
    }
    bool charReady() override { return m_open && !m_failed && !m_in.isEmpty(); }
    char readChar() override
    {
        const char c = m_in.front();
        m_in.remove(0, 1);
        return c;
    }
    bool failed() const override { return m_failed; }
    QString errorText() const override { return m_failed ? QString("pulled") : QString(); }

private:
    int m_port = 0;
    bool m_open = false;
    bool m_failed = false;
    QByteArray m_in;
};
