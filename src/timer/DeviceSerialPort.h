/*
 * Drives one QSerialPort on the device PortMap names for the selected number, at 9600 8-N-1. Qt's
 * error signal sets m_failed, and once failed the port refuses writes and reports no waiting
 * characters until select() or open() clears the flag.
 */
#pragma once

#include "SerialPort.h"

#include <QSerialPort>

// The real serial line, through QSerialPort, on the device PortMap gives for the port number.
class DeviceSerialPort : public SerialPort
{
public:
    DeviceSerialPort();
    ~DeviceSerialPort() override;

    void select(int portNumber) override;
    int portNumber() const override { return m_portNumber; }
    bool open() override;
    bool isOpen() const override { return m_port.isOpen(); }
    bool write(const QByteArray& bytes) override;
    bool charReady() override;
    char readChar() override;
    bool failed() const override { return m_failed; }
    QString errorText() const override { return m_errorText; }

private:
    void onError(QSerialPort::SerialPortError error);

    QSerialPort m_port;
    int m_portNumber = 0;
    // Set by a failed write or read, or by Qt's error signal.
    bool m_failed = false;
    QString m_errorText;
};
