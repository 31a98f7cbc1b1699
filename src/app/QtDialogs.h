/*
 * Declares the Qt-backed Dialogs. Its public overrides show modal boxes and file dialogs, and
 * setParent picks the window that owns them. The private ask is the single message-box builder
 * that all the confirm variants share.
 */
#pragma once

#include "core/Dialogs.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

// The production Dialogs: Qt message boxes, input box and file dialogs over the main window.
class QtDialogs : public Dialogs
{
public:
    void setParent(QWidget* parent) { m_parent = parent; }

    void notice(const QString& text) override;
    void noticePlain(const QString& text) override;
    void critical(const QString& text) override;
    Button confirm(const QString& text, const QList<Button>& buttons) override;
    Button confirm(const QString& text, const QList<Button>& buttons, Button defaultButton) override;
    Button confirmPlain(const QString& text, const QList<Button>& buttons, Button defaultButton) override;
    std::optional<QString> input(const QString& caption, const QString& prompt,
                                 const QString& defaultText) override;
    std::optional<QString> openFile(const FileDialog& dialog) override;
    QStringList openFiles(const FileDialog& dialog) override;
    std::optional<QString> saveFile(const FileDialog& dialog) override;

    // "Caption|*.a;*.b" to Qt's "Caption (*.a *.b)".
    static QString qtFilter(const QString& filter);

private:
    Button ask(QMessageBox::Icon icon, const QString& text, const QList<Button>& buttons,
               std::optional<Button> defaultButton);

    // A QPointer reads null once the parent widget is destroyed, so later dialogs open without a
    // parent instead of on a dangling one.
    QPointer<QWidget> m_parent;
};
