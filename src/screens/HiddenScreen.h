#pragma once

#include "ScreenContext.h"
#include "widgets/UpDown.h"

#include <QWidget>

class QLabel;

// The "Hidden" tab: sets how many lanes the timer has.
class HiddenScreen : public QWidget
{
    Q_OBJECT
public:
    HiddenScreen(const ScreenContext& context, QWidget* parent = nullptr);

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
    const ScreenContext m_ctx;
};
