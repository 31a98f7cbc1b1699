/*
 * Maps port numbers 1..20 to device names, either from the HEATKEEPER_PORTS list or from a
 * built-in table for the system.
 */
#include "PortMap.h"

#include <QStringList>

QString PortMap::deviceFor(int portNumber)
{
    if (portNumber < 1 || portNumber > MaxPort)
        return QString();
    if (qEnvironmentVariableIsSet("HEATKEEPER_PORTS")) {
        const QStringList devices = qEnvironmentVariable("HEATKEEPER_PORTS").split(';');
        // With "/dev/a;/dev/b", port 3 gives empty text. A set but empty variable gives port 1 an
        // empty name.
        return portNumber <= devices.size() ? devices[portNumber - 1].trimmed() : QString();
    }
    return builtInDeviceFor(portNumber);
}

QString PortMap::builtInDeviceFor(int portNumber)
{
    if (portNumber < 1 || portNumber > MaxPort)
        return QString();
#ifdef Q_OS_WIN
    return QString("COM%1").arg(portNumber);
#else
    // Port 1 gives ttyUSB0, port 9 gives ttyACM0, port 13 gives ttyS0, and port 20 gives ttyS7.
    if (portNumber <= 8)
        return QString("/dev/ttyUSB%1").arg(portNumber - 1);
    if (portNumber <= 12)
        return QString("/dev/ttyACM%1").arg(portNumber - 9);
    return QString("/dev/ttyS%1").arg(portNumber - 13);
#endif
}
