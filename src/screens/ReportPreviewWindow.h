#pragma once

#include "reports/ReportDocument.h"
#include "reports/ReportFormat.h"

#include <QPrintPreviewDialog>

class Dialogs;
class QAction;
class QPrintPreviewWidget;
class QStatusBar;

// The preview of one laid-out report: opens maximized at the page's width, at the top of the
// first page; its tool bar pages, zooms and prints, and saves or exports the report; its status
// line tells where a saved copy went.
class ReportPreviewWindow : public QPrintPreviewDialog
{
    Q_OBJECT
public:
    ReportPreviewWindow(const ReportDocument& document, ReportFormat saveFormat, Dialogs& dialogs,
                        QWidget* parent = nullptr);

    QAction* saveAction() const { return m_save; }
    QPrintPreviewWidget* previewWidget() const { return m_preview; }
    QStatusBar* statusBar() const { return m_status; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void paint(QPrinter* printer);
    void showPageTop();

    const ReportDocument& m_document;
    ReportFormat m_saveFormat;
    Dialogs& m_dialogs;
    QAction* m_save = nullptr;
    QPrintPreviewWidget* m_preview = nullptr;
    QStatusBar* m_status = nullptr;
};
