#pragma once

#include "ReportPage.h"

#include <QSizeF>
#include <QString>
#include <vector>

// A laid-out report: the pages every renderer and export draws from.
struct ReportDocument
{
    QString title;
    QString raceName; // the race it reports on, for the name a saved copy is offered under
    QSizeF pageSize;  // points
    std::vector<ReportPage> pages;
};
