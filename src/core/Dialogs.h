#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Everything the program asks or tells the operator goes through this seam,
// so the core stays free of widgets and tests can script every answer.
class Dialogs
{
public:
    enum class Button { Ok, Cancel, Yes, No, Retry, Ignore };

    struct FileDialog
    {
        QString title;
        QString filter;     // "HK (*.hk2)|*.hk2" style: caption|patterns
        QString defaultExt; // without the dot
        QString folder;     // starting folder
        QString fileName;   // suggested file name
    };

    virtual ~Dialogs() = default;

    // An information box with one OK button.
    virtual void notice(const QString& text) = 0;
    // The same in a plain box (no icon): the help texts.
    virtual void noticePlain(const QString& text) { notice(text); }
    // The error report: a critical box with one OK button.
    virtual void critical(const QString& text) = 0;
    // A question box with the named buttons; returns the one pressed
    // (closing the box counts as the last button, normally Cancel or No).
    virtual Button confirm(const QString& text, const QList<Button>& buttons) = 0;
    // The same, where Enter presses defaultButton. A question that erases data defaults to the
    // button that keeps it, so one stray Enter changes nothing.
    virtual Button confirm(const QString& text, const QList<Button>& buttons, Button defaultButton)
    {
        Q_UNUSED(defaultButton);
        return confirm(text, buttons);
    }
    // The same question in a plain box (no icon) where Enter presses defaultButton.
    virtual Button confirmPlain(const QString& text, const QList<Button>& buttons, Button defaultButton)
    {
        return confirm(text, buttons, defaultButton);
    }
    // Input box; nullopt when cancelled.
    virtual std::optional<QString> input(const QString& caption, const QString& prompt,
                                         const QString& defaultText) = 0;
    // File dialogs return full paths; nullopt / empty when cancelled.
    virtual std::optional<QString> openFile(const FileDialog& dialog) = 0;
    virtual QStringList openFiles(const FileDialog& dialog) = 0;
    virtual std::optional<QString> saveFile(const FileDialog& dialog) = 0;
};
