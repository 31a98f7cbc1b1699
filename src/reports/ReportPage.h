#pragma once

#include "PrintedBand.h"

#include <QStringList>
#include <vector>

struct ReportPage
{
    int number = 1;
    std::vector<PrintedBand> bands;

    // Every text of the page in print order, bands top to bottom and each line left to right.
    QStringList texts() const
    {
        QStringList out;
        for (const PrintedBand& b : bands)
            for (const auto& line : b.lines())
                for (const ReportItem* i : line)
                    out << i->text;
        return out;
    }
};
