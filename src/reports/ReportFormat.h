#pragma once

#include <QString>
#include <QStringList>
#include <optional>

enum class ReportFormat { Pdf, Html, Text, Rtf, Xlsx };

namespace ReportFormats {
// "pdf", "html", "txt", "rtf", "xlsx": the names of the command line and the file suffixes.
QString suffix(ReportFormat format);
std::optional<ReportFormat> fromName(const QString& name);
// A save dialog filter, e.g. "PDF document (*.pdf)".
QString filter(ReportFormat format);
QStringList filters();
} // namespace ReportFormats
