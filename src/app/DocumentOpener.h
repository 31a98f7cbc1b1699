#pragma once

#include <QString>
#include <QUrl>
#include <functional>

// Hands a document to the program the desktop opens it with. Tests put their own opener in,
// so nothing outside the test is ever started.
class DocumentOpener
{
public:
    using Opener = std::function<bool(const QUrl&)>;

    // False when the desktop has no program for the document.
    static bool open(const QString& filePath);
    // An empty opener puts the desktop's back.
    static void setOpener(Opener opener);
};
