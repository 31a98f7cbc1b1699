/*
 * Reads and writes the remembered port as a letter, where "A" (code 65) is port 1.
 */
#include "PortMemory.h"

#include "PortMap.h"

int PortMemory::portFromName(const QString& name)
{
    if (name.size() < 8)
        return 1;
    const int n = name[7].unicode() - 64;
    return (n >= 1 && n <= PortMap::MaxPort) ? n : 1;
}

QString PortMemory::nameWithPort(const QString& name, int portNumber)
{
    const QChar letter(64 + portNumber);
    if (name.size() < 8)
        return name.leftJustified(7, ' ') + letter;
    QString out = name;
    out[7] = letter;
    return out;
}
