#pragma once

#include "ReportDocument.h"

class QIODevice;
class QPagedPaintDevice;
class QPainter;

// Draws laid-out pages with QPainter: the preview, the printer and the PDF all go through here.
class PainterRenderer
{
public:
    // Draws one page; `scale` device units per point, origin at the paper's top-left corner.
    static void paintPage(QPainter& painter, const ReportPage& page, qreal scale);

    // Sets the device to the report's page and draws every page. The device's own margins are
    // allowed for, so a printer with hardware margins still gets the report where it belongs.
    // Throws when the device cannot be painted on.
    static void render(const ReportDocument& document, QPagedPaintDevice* device);

    // The report as a PDF with its text kept as text and the typeface embedded.
    static void writePdf(const ReportDocument& document, QIODevice* device);
};
