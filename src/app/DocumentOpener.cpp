/*
 * Hands a file to the program that opens its kind of document and calls back when no program took
 * it. The failure callback is wrapped so that it does nothing once the asking object is gone. A
 * test opener set through setOpener replaces the desktop path entirely. On Unix other than macOS,
 * xdg-open is run as a child process and its exit is watched. Elsewhere, or without xdg-open, only
 * the desktop service's own answer counts.
 */
#include "DocumentOpener.h"

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <memory>

namespace {

// A function-local static, so the opener exists before its first use and is shared by every call.
DocumentOpener::Opener& replaced()
{
    static DocumentOpener::Opener opener;
    return opener;
}

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
// The desktop's opener reports success as soon as it has handed the document on; only xdg-open's
// own end tells whether a program took it.
void openWithDesktop(const QUrl& url, QObject* context, const DocumentOpener::Failed& failed)
{
    // Without xdg-open the desktop service's answer is all there is, and a failure is reported at
    // once.
    if (QStandardPaths::findExecutable("xdg-open").isEmpty()) {
        if (!QDesktopServices::openUrl(url))
            failed();
        return;
    }
    // Ends with the window that asked; the program it started, if any, stays.
    auto* process = new QProcess(context);
    process->setProgram("xdg-open");
    process->setArguments({url.toLocalFile()});
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // Shared, so the copy inside the finished handler reads the time counted from the start.
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(process, &QProcess::errorOccurred, process, [process, failed](QProcess::ProcessError e) {
        // A process that never started emits no finished signal, so this handler has to delete it.
        if (e == QProcess::FailedToStart) {
            failed();
            process->deleteLater();
        }
    });
    QObject::connect(process, &QProcess::finished, process,
                     [process, failed, clock](int exitCode, QProcess::ExitStatus status) {
                         // A non-zero or crashed exit is a failure only within kGiveUpMs of the
                         // start. An error exit 45 s later, from a program that had opened the
                         // file, is passed over.
                         if ((exitCode != 0 || status != QProcess::NormalExit) &&
                             clock->elapsed() < DocumentOpener::kGiveUpMs)
                             failed();
                         process->deleteLater();
                     });
    process->start();
}
#else
void openWithDesktop(const QUrl& url, QObject*, const DocumentOpener::Failed& failed)
{
    if (!QDesktopServices::openUrl(url))
        failed();
}
#endif

} // namespace

void DocumentOpener::open(const QString& filePath, QObject* context, Failed failed)
{
    const QUrl url = QUrl::fromLocalFile(filePath);
    QPointer<QObject> alive(context);
    // Holds the context through a QPointer, so a failure that arrives after the window has closed
    // is dropped.
    const Failed guarded = [alive, failed = std::move(failed)] {
        if (alive)
            failed();
    };
    // A test opener, when one is set, takes precedence and no process is started.
    if (replaced())
        replaced()(url, guarded);
    else
        openWithDesktop(url, context, guarded);
}

void DocumentOpener::setOpener(Opener opener)
{
    replaced() = std::move(opener);
}
