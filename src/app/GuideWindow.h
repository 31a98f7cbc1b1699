#pragma once

#include <QDialog>
#include <QUrl>

class QTextBrowser;

// The getting-started guide shown by the program itself, pictures included, for a computer
// where no other program opens the document.
class GuideWindow : public QDialog
{
    Q_OBJECT
public:
    explicit GuideWindow(QWidget* parent = nullptr);

    QTextBrowser* browser() const { return m_browser; }
    // The guide inside the program.
    static QUrl source();

private:
    QTextBrowser* m_browser = nullptr;
};
