#pragma once

#include <QByteArray>
#include <QString>

// The Western Windows code page: what text files from older registration tools are written in,
// and what the text logs use on Windows.
class Cp1252
{
public:
    static QString decode(const QByteArray& bytes);
    // Characters the code page lacks become "?".
    static QByteArray encode(const QString& text);
};
