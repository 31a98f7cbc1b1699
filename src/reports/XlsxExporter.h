#pragma once

#include "ReportDocument.h"

#include <QString>

// The report as a spreadsheet: one row per line of a band, one cell per text in its band's
// column, numbers as numbers in the mask they print with, the band's colour as cell fill.
class XlsxExporter
{
public:
    // Throws HkError naming the file when it cannot be written.
    static void write(const ReportDocument& document, const QString& path);
};
