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
    QLabel* Label3 = nullptr; // update page address
    QLabel* Label4 = nullptr; // timer firmware version
    QLabel* Label5 = nullptr; // port state
    QLabel* Label12 = nullptr;
    QLabel* Label15 = nullptr;
    QLabel* Image1 = nullptr;

    static constexpr const char* kVersion = "HK 2.16";
    static QString blank() { return QString(12, ' '); }
};
