#include "RacePeriodEndUi.h"

#include "RaceScreen.h"
#include "ReportsScreen.h"
#include "app/TForm1.h"

#include <QApplication>
#include <QLabel>
#include <QTabWidget>
#include <QTimer>

RacePeriodEndUi::RacePeriodEndUi(TForm1& form, RaceScreen& race) : m_form(form), m_race(race) {}

void RacePeriodEndUi::stopOnDeck()
{
    m_form.Timer1->stop();
    m_race.lRecord2->clear();
}

void RacePeriodEndUi::paintWindow(const QColor& colour)
{
    QPalette pal = m_form.palette();
    pal.setColor(QPalette::Window, colour);
    m_form.setPalette(pal);
    // The fixed cells of the results grid take the same colour once that grid exists.
    m_form.repaint();
}

void RacePeriodEndUi::beginSetEndDisplay()
{
    QApplication::beep();
    m_race.Image3->hide();
    paintWindow(Qt::blue);
}

void RacePeriodEndUi::endSetEndDisplay()
{
    paintWindow(Qt::yellow);
    m_race.Image3->show();
    m_form.repaint();
}

void RacePeriodEndUi::setHeatCounter(const QString& text)
{
    m_race.RVHeat->setText(text);
}

void RacePeriodEndUi::showReportsPage()
{
    m_form.Z->setCurrentWidget(m_form.Reports);
    // The speed report button belongs to the Reports page.
    if (auto* repSpeed = m_form.findChild<QWidget*>("RepSpeed"))
        repSpeed->setFocus();
}
