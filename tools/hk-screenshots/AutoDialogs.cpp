/*
 * Implements the scripted Dialogs by printing each question to stderr and returning the answer an
 * operator going straight through would give. Each file dialog is declined, and critical messages
 * are counted so the caller can check them at exit.
 */
#include "AutoDialogs.h"

#include <QTextStream>

namespace {
void say(const QString& kind, const QString& text)
{
    // Newlines become " / " so that each dialog stays on one output line.
    QTextStream(stderr) << kind << ": " << QString(text).replace('\n', " / ") << "\n";
}
} // namespace

void AutoDialogs::notice(const QString& text)
{
    say("notice", text);
}

void AutoDialogs::critical(const QString& text)
{
    ++m_criticals;
    say("critical", text);
}

Dialogs::Button AutoDialogs::confirm(const QString& text, const QList<Button>& buttons)
{
    say("confirm", text);
    // With no buttons offered, Ok is returned, because first() needs a non-empty list.
    return buttons.isEmpty() ? Button::Ok : buttons.first();
}

std::optional<QString> AutoDialogs::input(const QString& caption, const QString&, const QString& defaultText)
{
    say("input", caption);
    return defaultText;
}

std::optional<QString> AutoDialogs::openFile(const FileDialog& dialog)
{
    say("open", dialog.title);
    return std::nullopt;
}

QStringList AutoDialogs::openFiles(const FileDialog& dialog)
{
    say("open", dialog.title);
    return {};
}

std::optional<QString> AutoDialogs::saveFile(const FileDialog& dialog)
{
    say("save", dialog.title);
    return std::nullopt;
}
