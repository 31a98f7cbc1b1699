#include "ReportPreviewWindow.h"

#include "ReportPreview.h"
#include "SlotGuard.h"
#include "core/Dialogs.h"
#include "reports/PainterRenderer.h"

#include <QAction>
#include <QEvent>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLayout>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <vector>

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
    m_status = new QStatusBar(this);
    m_status->setObjectName("ReportPreviewStatus");
    if (layout())
        layout()->addWidget(m_status);
    connect(m_save, &QAction::triggered, this, guarded(m_dialogs, [this] {
                if (const std::optional<QString> saved =
                        ReportPreview::saveAs(m_dialogs, m_document, m_saveFormat))
                    m_status->showMessage(ReportPreview::savedText(*saved));
            }));
    if (auto* bar = findChild<QToolBar*>()) {
        bar->addSeparator();
        bar->addAction(m_save);
    }
    if (m_preview) {
        m_preview->fitToWidth();
        // The pages are made as the window first shows, and every change of the window's size
        // fits them to the width again, which leaves the view scrolled past the page's top:
        // once that is done, the top of the page being looked at is brought back into view.
        connect(m_preview, &QPrintPreviewWidget::previewChanged, this,
                [this] { QTimer::singleShot(0, this, &ReportPreviewWindow::showPageTop); });
        if (auto* view = m_preview->findChild<QGraphicsView*>())
            view->viewport()->installEventFilter(this);
    }
    setWindowState(windowState() | Qt::WindowMaximized);
}

void ReportPreviewWindow::paint(QPrinter* printer)
{
    // Called from inside the preview's own painting and the print dialog: the connection's
    // guard tells an error rather than throwing it through them.
    PainterRenderer::render(m_document, printer);
}

bool ReportPreviewWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize)
        QTimer::singleShot(0, this, &ReportPreviewWindow::showPageTop);
    return QPrintPreviewDialog::eventFilter(watched, event);
}

void ReportPreviewWindow::showPageTop()
{
    auto* view = m_preview ? m_preview->findChild<QGraphicsView*>() : nullptr;
    if (!view || !view->scene())
        return;
    std::vector<QRectF> pages;
    for (const QGraphicsItem* item : view->scene()->items())
        if (!item->parentItem())
            pages.push_back(item->sceneBoundingRect());
    std::sort(pages.begin(), pages.end(), [](const QRectF& a, const QRectF& b) { return a.top() < b.top(); });
    const int current = m_preview->currentPage();
    if (current < 1 || current > int(pages.size()))
        return;
    constexpr int kGap = 10; // a little of the grey above the page shows it is the page's top
    QScrollBar* bar = view->verticalScrollBar();
    bar->setValue(bar->value() + view->mapFromScene(pages[size_t(current - 1)].topLeft()).y() - kGap);
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->minimum());
}
