#include "Heatkeeper.h"

#include "HintController.h"
#include "TForm1.h"
#include "TSplashScreen.h"
#include "core/Dialogs.h"
#include "core/HkError.h"
#include "screens/SetupScreen.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPrinterInfo>
#include <QScreen>
#include <QStyle>

// m_session is built from m_folder, which is declared earlier, so the folder object exists before
// the session is constructed.
Heatkeeper::Heatkeeper(Dialogs& dialogs, const QString& dataFolder)
    : m_dialogs(dialogs), m_folder(dataFolder), m_session(m_folder, dialogs)
{
}

Heatkeeper::~Heatkeeper() = default;

// Builds the message shown when the windows cannot be made, with a hint about the default printer.
// With no printer the text reads "HkError error raised, with message : X", then "Current default
// printer is - ", then "(none)", then the advice to change printers.
QString Heatkeeper::startupErrorText(const QString& errorClass, const QString& message)
{
    QString printer = QPrinterInfo::defaultPrinterName();
    if (printer.isEmpty())
        printer = "(none)";
    return errorClass + " error raised, with message : " + message + "\nCurrent default printer is - \n" +
           printer +
           "\nNetwork printer needs network connected.\nChange default printer to local printer,\n"
           "then restart Heatkeeper.";
}

// Centres using the window's outer frame, so the title bar and borders count toward its size.
void Heatkeeper::centreOnScreen(QWidget* window)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The frame counts: the window as the operator sees it is centred and, on a screen smaller
    // than the window, made as large as the screen allows.
    window->winId();
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    const QMargins margins(inner.left() - frame.left(), inner.top() - frame.top(),
                           frame.right() - inner.right(), frame.bottom() - inner.bottom());
    const QRect area = screen->availableGeometry();
    // Shrinks the window to fit the screen less its frame, but never below its minimum size. A
    // 1200x900 window with 8/30/8/8 margins on a 1024x768 area becomes 1008x730.
    const QSize size =
        window->size().boundedTo(area.size().shrunkBy(margins)).expandedTo(window->minimumSize());
    window->resize(size);
    // Centres the frame-sized rectangle in the available area; move() places the frame's top-left
    // corner.
    window->move(
        QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size.grownBy(margins), area).topLeft());
}

bool Heatkeeper::start()
{
    // Only making the windows is caught here. Errors from installing the folder and from
    // Initialize pass on to the caller.
    try {
        m_form = std::make_unique<TForm1>(m_session, m_dialogs);
        m_splash = std::make_unique<TSplashScreen>();
        m_form->setSplash(m_splash.get());
    } catch (const HkError& e) {
        m_dialogs.critical(startupErrorText("HkError", e.message()));
        return false;
    } catch (const std::exception& e) {
        m_dialogs.critical(startupErrorText("std::exception", QString::fromLocal8Bit(e.what())));
        return false;
    }

    m_splash->setWindowTitle("Korvex Heatkeeper Loading Program");
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // The splash is centred across the screen and set 150 px below the middle.
        m_splash->move(area.center().x() - m_splash->width() / 2,
                       area.center().y() - m_splash->height() / 2 + 150);
    }
    m_splash->show();
    m_splash->repaint();

    QApplication::setApplicationName("Korvex II");
    m_form->hints()->install();

    // The data folder is installed before Initialize opens the last race.
    m_folder.ensureInstalled();
    m_form->Initialize();

    m_splash->repaint();
    // Read before showSetupTab, which may make Setup the current tab.
    const bool onSetup = m_form->Z->currentWidget() == m_form->Setup;
    m_form->showSetupTab();
    m_form->applyHints();
    centreOnScreen(m_form.get());
    m_form->show();
    // Showing the Setup tab is what looks for the timer. It is the current tab from the
    // start, so no change of tab has shown it: show it here, once.
    if (onSetup)
        m_form->Setup->SetupShow();
    // Hidden only after the main window is up, so the splash covers the whole start.
    m_splash->hide();
    return true;
}
