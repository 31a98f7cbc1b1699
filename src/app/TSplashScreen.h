#pragma once

#include <QDialog>

class QLabel;

// Start-up window, progress window of the timer search and of opening a race, and About window.
class TSplashScreen : public QDialog
{
    Q_OBJECT
public:
    explicit TSplashScreen(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr; // program version
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr; // the data folder; in About, the program's facts
    QLabel* Label4 = nullptr; // timer firmware version
    QLabel* Label5 = nullptr; // port state
    QLabel* Label12 = nullptr;
    QLabel* Label15 = nullptr;
    QLabel* Image1 = nullptr;

    static QString blank() { return QString(12, ' '); }

    // The bottom lines name the folder the races are kept in...
    void setDataFolder(const QString& path);
    void showDataFolder();
    // ...and, while the window serves as About, this program's facts: a heading and its lines.
    void showAboutFacts(const QStringList& facts);

private:
    QString m_folder;
};
