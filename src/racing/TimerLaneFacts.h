#pragma once

#include <QString>

// What the race progress needs to know about the timer link, as plain values.
struct TimerLaneFacts
{
    bool TimerConnected = false;
    int TimerLaneMask = 0; // lanes the timer reports as present, bit k-1 = lane k
    QString CaptionPrefix; // the main window caption before the race name
};
