#include "DeviceSerialPort.h"

#include "PortMap.h"

#include <QFileInfo>

namespace {
// A few bytes at 9600 baud take a few milliseconds; a line that cannot take them within
// this time is gone.
constexpr int WriteTimeoutMs = 1000;
} // namespace

DeviceSerialPort::DeviceSerialPort()
{
    QObject::connect(&m_port, &QSerialPort::errorOccurred, &m_port,
                     [this](QSerialPort::SerialPortError e) { onError(e); });
}

DeviceSerialPort::~DeviceSerialPort()
{
    if (m_port.isOpen())
        m_port.close();
}

void DeviceSerialPort::onError(QSerialPort::SerialPortError error)
{
    switch (error) {
    case QSerialPort::NoError:
    case QSerialPort::TimeoutError:
        return;
    case QSerialPort::UnsupportedOperationError:
        // Pseudo-terminals refuse the modem-line ioctls; the line itself works.
        m_port.clearError();
        return;
    default:
        break;
    }
    m_errorText = m_port.errorString();
    if (!m_port.isOpen())
        return; // a failed open is reported by open() itself
    m_failed = true;
    // After a resource error Qt keeps the port "open", and a hung-up line keeps reporting
    // read errors. Close it, but not from inside QSerialPort's own notification.
    QMetaObject::invokeMethod(
        &m_port,
        [this] {
            if (m_failed && m_port.isOpen())
                m_port.close();
        },
        Qt::QueuedConnection);
}

void DeviceSerialPort::select(int portNumber)
{
    if (m_port.isOpen())
        m_port.close();
    m_failed = false;
    m_portNumber = (portNumber >= 1 && portNumber <= PortMap::MaxPort) ? portNumber : 0;
}

bool DeviceSerialPort::open()
{
    if (m_port.isOpen())
        m_port.close();
    m_failed = false;
    const QString device = PortMap::deviceFor(m_portNumber);
    if (device.isEmpty()) {
        m_errorText = QString("No device for port %1").arg(m_portNumber);
        return false;
    }
    // The path is only ever opened as a serial device; a symlink (as the simulator
    // makes) is followed so that Qt sees the real device.
    const QFileInfo info(device);
    const QString target = info.isSymLink() ? info.symLinkTarget() : device;
    m_port.setPortName(target);
    m_port.setBaudRate(QSerialPort::Baud9600);
    m_port.setDataBits(QSerialPort::Data8);
    m_port.setParity(QSerialPort::NoParity);
    m_port.setStopBits(QSerialPort::OneStop);
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    m_port.setReadBufferSize(4096);
    if (!m_port.open(QIODevice::ReadWrite)) {
        m_errorText = m_port.errorString();
        m_port.clearError();
        return false;
    }
    m_port.clearError();
    return true;
}

bool DeviceSerialPort::write(const QByteArray& bytes)
{
    if (!m_port.isOpen() || m_failed)
        return false;
    if (m_port.write(bytes) != bytes.size()) {
        m_failed = true;
        return false;
    }
    while (m_port.bytesToWrite() > 0) {
        if (!m_port.waitForBytesWritten(WriteTimeoutMs) || m_failed) {
            m_errorText = m_port.errorString();
            m_failed = true;
            return false;
        }
    }
    return !m_failed;
}

bool DeviceSerialPort::charReady()
{
    if (!m_port.isOpen() || m_failed)
        return false;
    return m_port.bytesAvailable() > 0;
}

char DeviceSerialPort::readChar()
{
    char c = 0;
    if (!m_port.getChar(&c))
        m_failed = true;
    return c;
}
