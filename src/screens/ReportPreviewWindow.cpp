#include "ReportPreviewWindow.h"

#include "ReportPreview.h"
#include "core/Dialogs.h"
#include "core/HkError.h"
#include "reports/PainterRenderer.h"

#include <QAction>
#include <QGraphicsView>
#include <QLayout>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>

ReportPreviewWindow::ReportPreviewWindow(const ReportDocument& document, ReportFormat saveFormat,
                                         Dialogs& dialogs, QWidget* parent)
    : QPrintPreviewDialog(parent), m_document(document), m_saveFormat(saveFormat), m_dialogs(dialogs)
{
    setObjectName("ReportPreview");
    setWindowTitle(document.title);
    printer()->setDocName(document.title);
    m_preview = findChild<QPrintPreviewWidget*>();
    connect(this, &QPrintPreviewDialog::paintRequested, this, &ReportPreviewWindow::paint);

    m_save = new QAction(style()->standardIcon(QStyle::SP_DialogSaveButton), "Save", this);
    m_save->setObjectName("SaveReport");
    m_save->setToolTip("Save or export the report");
    m_status = new QStatusBar(this);
    m_status->setObjectName("ReportPreviewStatus");
    if (layout())
        layout()->addWidget(m_status);
    connect(m_save, &QAction::triggered, this, [this] {
        if (const std::optional<QString> saved = ReportPreview::saveAs(m_dialogs, m_document, m_saveFormat))
            m_status->showMessage(ReportPreview::savedText(*saved));
    });
    if (auto* bar = findChild<QToolBar*>()) {
        bar->addSeparator();
        bar->addAction(m_save);
    }
    if (m_preview) {
        m_preview->fitToWidth();
        // The pages are made as the window first shows; only then can it be taken to the top
        // of page 1 (the view keeps its own scroll position otherwise).
        connect(m_preview, &QPrintPreviewWidget::previewChanged, this, [this] {
            if (m_atTop)
                return;
            m_atTop = true;
            QTimer::singleShot(0, this, [this] {
                m_preview->fitToWidth();
                if (auto* view = m_preview->findChild<QGraphicsView*>()) {
                    view->verticalScrollBar()->setValue(view->verticalScrollBar()->minimum());
                    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->minimum());
                }
            });
        });
    }
    setWindowState(windowState() | Qt::WindowMaximized);
}

void ReportPreviewWindow::paint(QPrinter* printer)
{
    // Called from inside the preview's own painting and the print dialog: an error is told here
    // rather than thrown through them.
    try {
        PainterRenderer::render(m_document, printer);
    } catch (const HkError& e) {
        m_dialogs.critical(e.message());
    }
}
