/*
 * Runs every event through one catch point. An HkError or std::exception thrown while an event is
 * handled is shown through the dialogs when they are set, or written to stderr otherwise. The
 * event then counts as not handled.
 */
#include "HkApplication.h"

#include "core/Dialogs.h"
#include "core/HkError.h"

#include <QDebug>

HkApplication::HkApplication(int& argc, char** argv) : QApplication(argc, argv) {}

void HkApplication::reportError(const QString& text)
{
    if (m_dialogs)
        m_dialogs->critical(text);
    else
        qCritical().noquote() << text;
}

bool HkApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const HkError& e) {
        reportError(e.message());
    } catch (const std::exception& e) {
        reportError(QString::fromLocal8Bit(e.what()));
    }
    // Reached only after an error was reported; the event is treated as not handled.
    return false;
}
