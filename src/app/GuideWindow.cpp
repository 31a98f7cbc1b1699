/*
 * A window that shows the getting-started guide, read as Markdown from the program's resources,
 * with links opened by the desktop and one Close button.
 */
#include "GuideWindow.h"

#include <QDialogButtonBox>
#include <QTextBrowser>
#include <QVBoxLayout>

GuideWindow::GuideWindow(QWidget* parent) : QDialog(parent, Qt::Window)
{
    setObjectName("GuideWindow");
    setWindowTitle("Getting Started - Heatkeeper");
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName("GuideText");
    m_browser->setOpenExternalLinks(true);
    // The pictures are found beside the guide, as its links name them.
    m_browser->setSource(source(), QTextDocument::MarkdownResource);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close emits rejected, which closes the window.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_browser);
    layout->addWidget(buttons);
    resize(900, 700);
}

QUrl GuideWindow::source()
{
    return QUrl("qrc:/guide/guide.md");
}
