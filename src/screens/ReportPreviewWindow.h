#pragma once

#include "reports/ReportDocument.h"
#include "reports/ReportFormat.h"

#include <QPrintPreviewDialog>

class Dialogs;
class QAction;
class QPrintPreviewWidget;

// The preview of one laid-out report: opens maximized at the page's width; its tool bar pages,
// zooms and prints, and saves or exports the report.
class ReportPreviewWindow : public QPrintPreviewDialog
{
    Q_OBJECT
public:
    ReportPreviewWindow(const ReportDocument& document, ReportFormat saveFormat, Dialogs& dialogs,
                        QWidget* parent = nullptr);

    QAction* saveAction() const { return m_save; }
    QPrintPreviewWidget* previewWidget() const { return m_preview; }

private:
    void paint(QPrinter* printer);

    const ReportDocument& m_document;
    ReportFormat m_saveFormat;
    Dialogs& m_dialogs;
    QAction* m_save = nullptr;
    QPrintPreviewWidget* m_preview = nullptr;
};
