/*
 * Answers every dialog from a queue of scripted answers and records what each dialog showed. The
 * answer setters push one QVariant per answer: a button as its int, a text or path as a string or
 * a null variant for a cancel, and a file list as a string list. Each question takes the front
 * answer through next, which throws HkError on an empty queue, so an unscripted question fails the
 * test instead of blocking it.
 */
#include "ScriptedDialogs.h"

#include "core/HkError.h"

#include <QScopeGuard>
#include <utility>

ScriptedDialogs& ScriptedDialogs::answer(Button b)
{
    m_script.push_back(QVariant::fromValue(static_cast<int>(b)));
    return *this;
}

ScriptedDialogs& ScriptedDialogs::answerInput(std::optional<QString> text)
{
    // A null QVariant stands for a cancelled dialog; input, openFile and saveFile turn it back
    // into nullopt.
    m_script.push_back(text ? QVariant(*text) : QVariant());
    return *this;
}

ScriptedDialogs& ScriptedDialogs::answerFile(std::optional<QString> path)
{
    return answerInput(path);
}

ScriptedDialogs& ScriptedDialogs::answerFiles(QStringList paths)
{
    m_script.push_back(QVariant(paths));
    return *this;
}

QVariant ScriptedDialogs::next(const QString& what)
{
    if (m_script.empty())
        throw HkError("ScriptedDialogs: no scripted answer for " + what);
    QVariant v = m_script.front();
    m_script.pop_front();
    return v;
}

void ScriptedDialogs::notice(const QString& text)
{
    shown.append({"notice", text});
}

void ScriptedDialogs::noticePlain(const QString& text)
{
    plainNotices.append(text);
    notice(text);
}

void ScriptedDialogs::critical(const QString& text)
{
    shown.append({"critical", text});
}

Dialogs::Button ScriptedDialogs::confirm(const QString& text, const QList<Button>& buttons)
{
    shown.append({"confirm", text});
    buttonSets.append(buttons);
    // std::exchange hands over the default set by the three-argument overload and clears it, so a
    // later plain confirm records nullopt.
    defaultButtons.append(std::exchange(m_pendingDefault, std::nullopt));
    return static_cast<Button>(next("confirm: " + text).toInt());
}

Dialogs::Button ScriptedDialogs::confirm(const QString& text, const QList<Button>& buttons,
                                         Button defaultButton)
{
    // Through the two-argument confirm, so a test's fake that answers some questions itself
    // still sees every one.
    m_pendingDefault = defaultButton;
    // The guard clears the pending default even when next throws, or when the call never reaches
    // the recording.
    auto reset = qScopeGuard([this] { m_pendingDefault.reset(); });
    return confirm(text, buttons);
}

std::optional<QString> ScriptedDialogs::input(const QString& caption, const QString& prompt, const QString&)
{
    shown.append({"input", caption + "|" + prompt});
    QVariant v = next("input: " + caption);
    if (v.isNull())
        return std::nullopt;
    return v.toString();
}

std::optional<QString> ScriptedDialogs::openFile(const FileDialog& dialog)
{
    shown.append({"open", dialog.title});
    fileDialogs.append(dialog);
    QVariant v = next("open: " + dialog.title);
    if (v.isNull())
        return std::nullopt;
    return v.toString();
}

QStringList ScriptedDialogs::openFiles(const FileDialog& dialog)
{
    shown.append({"openMany", dialog.title});
    fileDialogs.append(dialog);
    return next("openMany: " + dialog.title).toStringList();
}

std::optional<QString> ScriptedDialogs::saveFile(const FileDialog& dialog)
{
    shown.append({"save", dialog.title});
    fileDialogs.append(dialog);
    QVariant v = next("save: " + dialog.title);
    if (v.isNull())
        return std::nullopt;
    return v.toString();
}

// Filters the record by kind and keeps the order in which the dialogs came; an unknown kind gives
// an empty list.
QStringList ScriptedDialogs::texts(const QString& kind) const
{
    QStringList out;
    for (const auto& s : shown)
        if (s.kind == kind)
            out << s.text;
    return out;
}
