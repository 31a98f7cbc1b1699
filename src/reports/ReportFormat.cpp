/*
 * Maps each ReportFormat to its file suffix, which is also its command-line name, and to a
 * save-dialog filter, and parses a name back into a format. kAll sets the order in which fromName
 * tries the suffixes and in which filters() lists the dialog entries: Pdf, Html, Text, Rtf, Xlsx.
 */
#include "ReportFormat.h"

#include <array>

namespace {
constexpr std::array kAll{ReportFormat::Pdf, ReportFormat::Html, ReportFormat::Text, ReportFormat::Rtf,
                          ReportFormat::Xlsx};
}

QString ReportFormats::suffix(ReportFormat format)
{
    switch (format) {
    case ReportFormat::Pdf:
        return "pdf";
    case ReportFormat::Html:
        return "html";
    case ReportFormat::Text:
        return "txt";
    case ReportFormat::Rtf:
        return "rtf";
    case ReportFormat::Xlsx:
        return "xlsx";
    }
    // Reached only for a value that is none of the five enumerators.
    return {};
}

// Case and surrounding blanks are ignored, so " PDF " gives Pdf. The suffixes are tried first,
// then the extra spellings "htm" and "text". Any other name, the empty one included, gives no
// format.
std::optional<ReportFormat> ReportFormats::fromName(const QString& name)
{
    const QString n = name.trimmed().toLower();
    for (ReportFormat f : kAll)
        if (suffix(f) == n)
            return f;
    if (n == "htm")
        return ReportFormat::Html;
    if (n == "text")
        return ReportFormat::Text;
    return std::nullopt;
}

QString ReportFormats::filter(ReportFormat format)
{
    switch (format) {
    case ReportFormat::Pdf:
        return "PDF document (*.pdf)";
    case ReportFormat::Html:
        return "Web page (*.html *.htm)";
    case ReportFormat::Text:
        return "Plain text (*.txt)";
    case ReportFormat::Rtf:
        return "Rich text (*.rtf)";
    case ReportFormat::Xlsx:
        return "Spreadsheet (*.xlsx)";
    }
    return {};
}

QStringList ReportFormats::filters()
{
    QStringList out;
    for (ReportFormat f : kAll)
        out << filter(f);
    return out;
}
