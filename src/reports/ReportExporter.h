#pragma once

#include "ReportDocument.h"
#include "ReportFormat.h"

#include <QString>

// Writes a laid-out report to a file in one of the export formats.
class ReportExporter
{
public:
    // The file appears whole or not at all: it is written beside the target and renamed into
    // place, so a failure leaves an earlier file of that name as it was. Throws HkError naming
    // the file on failure.
    // Only a regular file is ever replaced: a device, a pipe or a folder of that name is refused.
    static void write(const ReportDocument& document, ReportFormat format, const QString& path);
    // The file's bytes, for a stream rather than a file.
    static QByteArray bytes(const ReportDocument& document, ReportFormat format);
};
