#pragma once

#include <QByteArray>
#include <QString>

// Reads one member of a zip file (an XLSX is one), so a test can look at the XML inside.
class ZipReader
{
public:
    // The member's bytes; empty with `error` set when it cannot be read.
    static QByteArray read(const QString& zipPath, const QString& member, QString* error);
};
