#pragma once

#include <QApplication>

class Dialogs;

// The one place errors meet the operator: an error thrown by any handler ends that
// operation, is shown as a critical box, and the program goes on.
class HkApplication : public QApplication
{
    Q_OBJECT
public:
    HkApplication(int& argc, char** argv);

    void setDialogs(Dialogs* dialogs) { m_dialogs = dialogs; }
    bool notify(QObject* receiver, QEvent* event) override;

    // Reports an error through the dialogs, or on stderr before they exist.
    void reportError(const QString& text);

private:
    Dialogs* m_dialogs = nullptr;
};
