#include "ReportPreviewWindow.h"

#include "ReportPreview.h"
#include "SlotGuard.h"
#include "core/Dialogs.h"
#include "reports/PainterRenderer.h"

#include <QAction>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QStyle>
#include <QToolBar>

ReportPreviewWindow::ReportPreviewWindow(const ReportDocument& document, ReportFormat saveFormat,
                                         Dialogs& dialogs, QWidget* parent)
    : QPrintPreviewDialog(parent), m_document(document), m_saveFormat(saveFormat), m_dialogs(dialogs)
{
    setObjectName("ReportPreview");
    setWindowTitle(document.title);
    printer()->setDocName(document.title);
    m_preview = findChild<QPrintPreviewWidget*>();
    connect(this, &QPrintPreviewDialog::paintRequested, this,
            guarded(m_dialogs, this, &ReportPreviewWindow::paint));

    m_save = new QAction(style()->standardIcon(QStyle::SP_DialogSaveButton), "Save", this);
    m_save->setObjectName("SaveReport");
    m_save->setToolTip("Save or export the report");
    connect(m_save, &QAction::triggered, this,
            guarded(m_dialogs, [this] { ReportPreview::saveAs(m_dialogs, m_document, m_saveFormat); }));
    if (auto* bar = findChild<QToolBar*>()) {
        bar->addSeparator();
        bar->addAction(m_save);
    }
    if (m_preview)
        m_preview->fitToWidth();
    setWindowState(windowState() | Qt::WindowMaximized);
}

void ReportPreviewWindow::paint(QPrinter* printer)
{
    // Called from inside the preview's own painting and the print dialog: the connection's
    // guard tells an error rather than throwing it through them.
    PainterRenderer::render(m_document, printer);
}
