#pragma once

#include "UpDown.h"

#include <QWidget>

class TForm1;
class QLabel;

// The "Hidden" tab: sets how many lanes the timer has.
class HiddenScreen : public QWidget
{
    Q_OBJECT
public:
    HiddenScreen(TForm1& form, QWidget* parent = nullptr);

    static constexpr const char* kCaption = "Hidden";

    QLabel* LLanes = nullptr;
    UpDown* UDLanes = nullptr;
    QLabel* Label4 = nullptr; // explains the tab; clicking it does nothing
    QLabel* Label10 = nullptr;

public slots:
    void UDLanesClick(UpDown::Button button);
    // The lane count the timer reported.
    void showTimerLaneCount();

private:
    TForm1& m_form;
};
