#pragma once

#include "ReportDocument.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>

// The report as rich text: each line of a band is a table row whose cells sit where the texts
// print, shaded with the band's colour; each page ends with a page break.
class RtfWriter
{
public:
    static QByteArray toRtf(const ReportDocument& document);

    // Text with RTF's special characters escaped and everything beyond ASCII as \u escapes.
    static QByteArray escape(const QString& text);

private:
    explicit RtfWriter(const ReportDocument& document);
    QByteArray write();
    int colorIndex(const QColor& color);
    int fontIndex(const QString& family);
    void writeLine(QByteArray& body, const PrintedBand& band, const std::vector<const ReportItem*>& items);

    const ReportDocument& m_document;
    QList<QColor> m_colors;
    QStringList m_fonts;
};
