/*
 * Saves a laid-out report to a file in one of five formats, or hands it back as bytes. Every
 * format but the spreadsheet goes through QSaveFile, so the target is replaced only once the whole
 * file is written and committed. The spreadsheet is written under a temporary name beside the
 * target and renamed over it. Failures while writing come back as an HkError naming the path and
 * the reason.
 */
#include "ReportExporter.h"

#include "HtmlExporter.h"
#include "PainterRenderer.h"
#include "RtfWriter.h"
#include "TextExporter.h"
#include "XlsxExporter.h"
#include "core/HkError.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <filesystem>
#include <functional>

namespace {

HkError writeError(const QString& path, const QString& reason)
{
    // Native separators show the path as the operating system writes it, with backslashes on
    // Windows.
    return HkError(
        QString("The report could not be saved as \"%1\".\n%2").arg(QDir::toNativeSeparators(path), reason));
}

void saveBytes(const QString& path, const std::function<void(QIODevice&)>& fill)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw writeError(path, file.errorString());
    fill(file);
    // commit() finishes the write and puts the file in place; if fill throws, the file is never
    // committed and QSaveFile discards it when destroyed.
    if (!file.commit())
        throw writeError(path, file.errorString());
}

void saveXlsx(const ReportDocument& document, const QString& path)
{
    // The spreadsheet library writes by name, so it gets a fresh name beside the target; the
    // placeholder is removed first so the file is created with the usual permissions.
    const QFileInfo target(path);
    QString tempName;
    {
        // Made in the target's own directory so the final rename stays on one file system.
        QTemporaryFile placeholder(target.absolutePath() + "/.hk-report-XXXXXX.xlsx");
        if (!placeholder.open())
            throw writeError(path, placeholder.errorString());
        tempName = placeholder.fileName();
    }
    try {
        XlsxExporter::write(document, tempName);
    } catch (const HkError& e) {
        QFile::remove(tempName);
        throw writeError(path, e.message());
    }
    std::error_code ec;
    // std::filesystem::rename replaces an existing file at the target; on failure the temporary
    // file is removed so no hidden copy is left behind.
    std::filesystem::rename(tempName.toStdWString(), target.absoluteFilePath().toStdWString(), ec);
    if (ec) {
        QFile::remove(tempName);
        throw writeError(path, QString::fromStdString(ec.message()));
    }
}

} // namespace

void ReportExporter::write(const ReportDocument& document, ReportFormat format, const QString& path)
{
    const QFileInfo target(path);
    // A directory or other non-file at the path is refused before any format writes; a path that
    // does not exist yet is fine.
    if (target.exists() && !target.isFile())
        throw writeError(path, "It is not a regular file.");
    switch (format) {
    case ReportFormat::Pdf:
        saveBytes(path, [&](QIODevice& d) { PainterRenderer::writePdf(document, &d); });
        return;
    case ReportFormat::Html:
        saveBytes(path, [&](QIODevice& d) { d.write(HtmlExporter::toHtml(document)); });
        return;
    case ReportFormat::Text:
        saveBytes(path, [&](QIODevice& d) { d.write(TextExporter::toText(document)); });
        return;
    case ReportFormat::Rtf:
        saveBytes(path, [&](QIODevice& d) { d.write(RtfWriter::toRtf(document)); });
        return;
    case ReportFormat::Xlsx:
        saveXlsx(document, path);
        return;
    }
}

QByteArray ReportExporter::bytes(const ReportDocument& document, ReportFormat format)
{
    // The report is written to a real file so every format takes the same path as a save, then
    // read back; the temporary directory and its file are removed when dir goes out of scope.
    QTemporaryDir dir;
    if (!dir.isValid())
        throw HkError("No room for the report: " + dir.errorString());
    const QString path = dir.filePath("report." + ReportFormats::suffix(format));
    write(document, format, path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw writeError(path, file.errorString());
    return file.readAll();
}
