#pragma once

#include "ReportPage.h"

#include <QSizeF>
#include <QString>
#include <vector>

// A laid-out report: the pages every renderer and export draws from.
struct ReportDocument
{
    QString title;
    QSizeF pageSize; // points
    std::vector<ReportPage> pages;
};
