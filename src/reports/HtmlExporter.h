#pragma once

#include "ReportDocument.h"

#include <QByteArray>

// The report as one self-contained HTML file: each page a sheet with every text where it prints.
class HtmlExporter
{
public:
    static QByteArray toHtml(const ReportDocument& document);
};
