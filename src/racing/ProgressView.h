#pragma once

#include <QString>
#include <array>
#include <optional>

// Everything the race progress decides about the screen, as plain values, so the screen
// only copies them onto its controls. Member names are the names of the controls they feed.
struct ProgressView
{
    struct ButtonState
    {
        bool visible = false;
        bool enabled = false;
    };

    // Counters of the race page.
    QString RVTotal;
    QString RVScheduled;
    QString RVRaced;
    QString RVSet;
    QString RVPeriod;
    // Set only between periods ("X"); while a period is running the heat counter keeps its text.
    std::optional<QString> RVHeat;

    // Race page buttons.
    ButtonState btCreateRuns;
    ButtonState btRunHeat;
    ButtonState btAccept;
    ButtonState btCancelRace;
    ButtonState btReRace;

    // File menu.
    bool FileClearHeatDataEnabled = false;
    bool FileClearThisPeriodOnlyEnabled = false;

    // Main window caption, and the race name for lRaceName1..lRaceName5.
    QString windowCaption;
    QString lRaceName;

    // Report labels: QRLSet and QRLPeriod, and the footer caption of QRLSetPeriod1, 2, 3 and 5.
    QString QRLSet;
    QString QRLPeriod;
    QString QRLSetPeriod;

    // Setup page lane boxes XLane1..XLane6 and the label below them.
    bool laneBoxesChangeable = false;
    std::array<bool, 6> XLaneEnabled{};
    int XLaneTop = 10; // 22 while the boxes can be changed, 10 when LblConnection shows below them
    bool LblConnectionVisible = true;
    QString LblConnection;
};
