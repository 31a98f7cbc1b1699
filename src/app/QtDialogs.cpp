/*
 * Implements the Dialogs interface with modal Qt boxes owned by m_parent and titled with the
 * application name. The three confirm variants all go through ask, which turns each requested
 * Button into a push button and maps the clicked widget back to its Button. The file dialogs first
 * turn the program's pipe-separated filter into Qt's form through qtFilter. A cancel comes back as
 * an empty optional or an empty list.
 */
#include "QtDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Captions with & get an Alt mnemonic; OK and Cancel have none. The trailing return covers an enum
// value that matches no case.
QString buttonText(Dialogs::Button b)
{
    switch (b) {
    case Dialogs::Button::Ok:
        return "OK";
    case Dialogs::Button::Cancel:
        return "Cancel";
    case Dialogs::Button::Yes:
        return "&Yes";
    case Dialogs::Button::No:
        return "&No";
    case Dialogs::Button::Retry:
        return "&Retry";
    case Dialogs::Button::Ignore:
        return "&Ignore";
    }
    return "OK";
}

QString title()
{
    return QApplication::applicationName();
}

} // namespace

QString QtDialogs::qtFilter(const QString& filter)
{
    // Parts alternate caption and patterns, and the i + 1 bound drops a trailing caption that has
    // no patterns. Example: "Races (*.dat)|*.dat;*.hk2|All|*.*" gives "Races (*.dat *.hk2);;All
    // (*.*)". A parenthesised part already in a caption is cut off, so the patterns appear only
    // once.
    const QStringList parts = filter.split('|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        QString caption = parts[i];
        out << (caption.contains('(') ? caption.section('(', 0, 0).trimmed() : caption) + " (" + patterns +
                   ")";
    }
    return out.join(";;");
}

void QtDialogs::notice(const QString& text)
{
    QMessageBox box(QMessageBox::Information, title(), text, QMessageBox::Ok, m_parent);
    box.exec();
}

void QtDialogs::noticePlain(const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, title(), text, QMessageBox::Ok, m_parent);
    box.exec();
}

void QtDialogs::critical(const QString& text)
{
    QMessageBox box(QMessageBox::Critical, title(), text, QMessageBox::Ok, m_parent);
    box.exec();
}

Dialogs::Button QtDialogs::confirm(const QString& text, const QList<Button>& buttons)
{
    return ask(QMessageBox::Question, text, buttons, std::nullopt);
}

Dialogs::Button QtDialogs::confirm(const QString& text, const QList<Button>& buttons, Button defaultButton)
{
    return ask(QMessageBox::Question, text, buttons, defaultButton);
}

Dialogs::Button QtDialogs::confirmPlain(const QString& text, const QList<Button>& buttons,
                                        Button defaultButton)
{
    return ask(QMessageBox::NoIcon, text, buttons, defaultButton);
}

Dialogs::Button QtDialogs::ask(QMessageBox::Icon icon, const QString& text, const QList<Button>& buttons,
                               std::optional<Button> defaultButton)
{
    QMessageBox box(icon, title(), text, QMessageBox::NoButton, m_parent);
    QList<QPair<QAbstractButton*, Button>> map;
    for (Button b : buttons) {
        // Cancel, No and Ignore get the reject role and the rest the accept role; the role decides
        // how the box lays out and treats each button.
        const bool rejects = b == Button::Cancel || b == Button::No || b == Button::Ignore;
        QPushButton* widget =
            box.addButton(buttonText(b), rejects ? QMessageBox::RejectRole : QMessageBox::AcceptRole);
        // An empty optional never equals a Button, so without a given default Qt's own choice of
        // default stands.
        if (defaultButton == b)
            box.setDefaultButton(widget);
        map.append({widget, b});
    }
    box.exec();
    // When none of the added buttons is reported clicked, no pair matches. The last listed button
    // is then returned, or Cancel for an empty list.
    for (const auto& [widget, b] : map)
        if (box.clickedButton() == widget)
            return b;
    return buttons.isEmpty() ? Button::Cancel : buttons.last();
}

std::optional<QString> QtDialogs::input(const QString& caption, const QString& prompt,
                                        const QString& defaultText)
{
    // ok stays false on a cancel. An accepted empty text is still returned as an empty string, not
    // as nullopt.
    bool ok = false;
    const QString text =
        QInputDialog::getText(m_parent, caption, prompt, QLineEdit::Normal, defaultText, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

std::optional<QString> QtDialogs::openFile(const FileDialog& d)
{
    QFileDialog dialog(m_parent, d.title, d.folder, qtFilter(d.filter));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setDefaultSuffix(d.defaultExt);
    // A race that does not exist yet is picked by typing its name.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // Preselects the suggested name so it appears in the name field.
    if (!d.fileName.isEmpty())
        dialog.selectFile(d.fileName);
    // A cancel, or an accept with nothing selected, gives nullopt; of several selected files only
    // the first is returned.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

QStringList QtDialogs::openFiles(const FileDialog& d)
{
    QFileDialog dialog(m_parent, d.title, d.folder, qtFilter(d.filter));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    // Qt appends the default suffix only to typed names that have no extension of their own.
    dialog.setDefaultSuffix(d.defaultExt);
    // A cancel gives an empty list, the same as an accepted empty selection.
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

std::optional<QString> QtDialogs::saveFile(const FileDialog& d)
{
    QFileDialog dialog(m_parent, d.title, d.folder, qtFilter(d.filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(d.defaultExt);
    // Overwriting is asked by the program itself, with its own words.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}
