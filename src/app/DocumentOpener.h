#pragma once

#include <QString>
#include <QUrl>
#include <functional>

class QObject;

// Hands a document to the program the desktop opens it with. Tests put their own opener in,
// so nothing outside the test is ever started.
class DocumentOpener
{
public:
    // Called when no program took the document: at once when the desktop has none for it,
    // later when the one started gives up.
    using Failed = std::function<void()>;
    using Opener = std::function<void(const QUrl&, const Failed&)>;

    // `failed` is not called once `context` is gone; what watches the opener is its child.
    static void open(const QString& filePath, QObject* context, Failed failed);
    // An empty opener puts the desktop's back.
    static void setOpener(Opener opener);

    // How long the desktop's opener may take to give up before its failure is no longer taken as
    // "not opened" (a word processor closed later with an error is no failure to open).
    static constexpr int kGiveUpMs = 30000;
};
