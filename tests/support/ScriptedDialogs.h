#pragma once

#include "core/Dialogs.h"

#include <QStringList>
#include <QVariant>
#include <deque>

// A Dialogs fake: records every text shown and answers from a script.
// An unscripted question fails loudly instead of hanging a test.
class ScriptedDialogs : public Dialogs
{
public:
    struct Shown
    {
        QString kind; // "notice", "critical", "confirm", "input", "open", "openMany", "save"
        QString text; // message text, or the dialog title
    };

    // Queue answers in the order the questions will come.
    ScriptedDialogs& answer(Button b);
    ScriptedDialogs& answerInput(std::optional<QString> text);
    ScriptedDialogs& answerFile(std::optional<QString> path);
    ScriptedDialogs& answerFiles(QStringList paths);

    void notice(const QString& text) override;
    // Recorded like any notice, and in plainNotices beside it.
    void noticePlain(const QString& text) override;
    void critical(const QString& text) override;
    Button confirm(const QString& text, const QList<Button>& buttons) override;
    // Recorded like any confirmation, with the default button beside it.
    Button confirm(const QString& text, const QList<Button>& buttons, Button defaultButton) override;
    std::optional<QString> input(const QString& caption, const QString& prompt,
                                 const QString& defaultText) override;
    std::optional<QString> openFile(const FileDialog& dialog) override;
    QStringList openFiles(const FileDialog& dialog) override;
    std::optional<QString> saveFile(const FileDialog& dialog) override;

    QList<Shown> shown;
    QList<FileDialog> fileDialogs;               // every file dialog as it was set up
    QList<QList<Button>> buttonSets;             // buttons offered by each confirmation
    QList<std::optional<Button>> defaultButtons; // Enter's button of each confirmation; none: Qt's choice
    QStringList plainNotices;                    // the notices shown without an icon

    QStringList texts(const QString& kind) const;
    bool scriptDone() const { return m_script.empty(); }
    void clear()
    {
        shown.clear();
        fileDialogs.clear();
        buttonSets.clear();
        defaultButtons.clear();
        plainNotices.clear();
        m_script.clear();
    }

private:
    QVariant next(const QString& what);
    std::deque<QVariant> m_script;
    std::optional<Button> m_pendingDefault; // handed from the three-argument confirm to the recording
};
