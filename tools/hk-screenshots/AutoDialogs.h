#pragma once

#include "core/Dialogs.h"

// Answers every question as an operator going straight through would (the first button, the
// offered text) and prints each one, so a changed question shows in the script's output.
class AutoDialogs : public Dialogs
{
public:
    void notice(const QString& text) override;
    void critical(const QString& text) override;
    Button confirm(const QString& text, const QList<Button>& buttons) override;
    std::optional<QString> input(const QString& caption, const QString& prompt,
                                 const QString& defaultText) override;
    std::optional<QString> openFile(const FileDialog& dialog) override;
    QStringList openFiles(const FileDialog& dialog) override;
    std::optional<QString> saveFile(const FileDialog& dialog) override;

    int criticals() const { return m_criticals; }

private:
    int m_criticals = 0;
};
