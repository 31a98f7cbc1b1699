#pragma once

#include "PrinterStyle.h"

#include <QDateTime>
#include <QString>
#include <array>

// The captions every report carries besides its rows, as the race progress and the setup give them.
struct ReportCaptions
{
    QString raceName;                     // lRaceName1..5
    QString QRLSet;                       // set number
    QString QRLPeriod;                    // period number
    QString QRLSetPeriod;                 // "Set 1  Period 2" of the footers
    std::array<QString, 3> categoryNames; // QRLGroup1..3, QRLSched1..3
    QDateTime printedAt;                  // the footer's date and time; now when left empty
    PrinterStyle printerStyle;
};
