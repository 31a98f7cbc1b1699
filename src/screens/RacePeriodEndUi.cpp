#include "RacePeriodEndUi.h"

#include "RaceScreen.h"
#include "Shell.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>

RacePeriodEndUi::RacePeriodEndUi(const ScreenContext& context, RaceScreen& race)
    : m_ctx(context), m_race(race)
{
}

void RacePeriodEndUi::stopOnDeck()
{
    m_race.Timer1->stop();
    m_race.lRecord2->clear();
}

void RacePeriodEndUi::paintWindow(const QColor& colour)
{
    QWidget* window = m_ctx.shell.window();
    QPalette pal = window->palette();
    pal.setColor(QPalette::Window, colour);
    window->setPalette(pal);
    // The fixed cells of the results grid take the same colour once that grid exists.
    window->repaint();
}

// Beep, hide the picture, paint the window and the fixed cells of the results grid blue.
void RacePeriodEndUi::beginSetEndDisplay()
{
    QApplication::beep();
    m_race.Image3->hide();
    paintWindow(Qt::blue);
}

// Yellow again, the picture shown.
void RacePeriodEndUi::endSetEndDisplay()
{
    paintWindow(Qt::yellow);
    m_race.Image3->show();
    m_ctx.shell.window()->repaint();
}

void RacePeriodEndUi::showPeriodOver()
{
    m_race.RVHeat->setText("X");
}

void RacePeriodEndUi::showReportsPage()
{
    m_ctx.shell.showPage(Page::Reports, "RepSpeed");
}
