#pragma once

#include "BandKind.h"
#include "ReportItem.h"

#include <QColor>
#include <QRectF>
#include <QString>
#include <vector>

// One band as it came out on a page: where it went, its colour and what it printed.
struct PrintedBand
{
    QString name;
    BandKind kind = BandKind::Detail;
    QRectF rect;
    QColor color = Qt::white;
    // A fill of the band's colour comes first when the band is not white, then the texts.
    std::vector<ReportItem> items;

    // The texts printed by the part `partName`, or nullptr when it printed nothing.
    const ReportItem* item(const QString& partName) const
    {
        for (const ReportItem& i : items)
            if (i.isText() && i.name == partName)
                return &i;
        return nullptr;
    }
    // Texts grouped into the lines of the band, each line left to right.
    std::vector<std::vector<const ReportItem*>> lines() const;
};
