#include "RaceScreen.h"

#include "RacePeriodEndUi.h"
#include "RaceSchedulingUi.h"
#include "Shell.h"
#include "operations/HeatScheduler.h"
#include "operations/RaceRecalculation.h"
#include "operations/RaceSession.h"
#include "timer/TimerLink.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <optional>

namespace {

QFont boldFont(const QWidget* w, int pixelSize)
{
    QFont f = w->font();
    f.setBold(true);
    f.setPixelSize(pixelSize);
    return f;
}

void setState(QWidget* w, bool visible, bool enabled)
{
    w->setEnabled(enabled);
    w->setVisible(visible);
}

} // namespace

RaceScreen::RaceScreen(const ScreenContext& context, QWidget* parent) : QWidget(parent), m_ctx(context)
{
    setObjectName("Race");
    buildBand();

    lRecord2 = new QLabel("Record - On Deck", this);
    lRecord2->setObjectName("lRecord2");
    lRecord2->setAlignment(Qt::AlignCenter);
    lRecord2->setFont(boldFont(this, 22));

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(3, 3, 3, 3);
    page->addWidget(Panel6);
    page->addStretch(1); // the heat grids go here
    page->addWidget(lRecord2);

    connect(&m_ctx.session, &RaceSession::raceStateChanged, this, &RaceScreen::applyProgress);
    connect(&m_ctx.recalc, &RaceRecalculation::averageRecordChanged, this, &RaceScreen::showAverageRecord);
    connect(btCreateRuns, &QPushButton::clicked, this, &RaceScreen::btCreateRunsClick);

    // The on-deck rotation along the bottom.
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(2000);
}

QLabel* RaceScreen::addCounter(QWidget* parent, const char* labelName, const char* valueName,
                               const QString& caption, QLabel** label)
{
    *label = new QLabel(caption, parent);
    (*label)->setObjectName(labelName);
    (*label)->setAlignment(Qt::AlignCenter);
    (*label)->setFont(boldFont(parent, 14));
    auto* value = new QLabel("0", parent);
    value->setObjectName(valueName);
    value->setAlignment(Qt::AlignCenter);
    value->setMinimumWidth(48);
    value->setFont(boldFont(parent, 24));
    return value;
}

QPushButton* RaceScreen::addButton(const char* name, const QString& caption, const QString& hint)
{
    auto* b = new QPushButton(caption, Panel6);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setFont(boldFont(Panel6, 15));
    b->setMinimumHeight(40);
    return b;
}

void RaceScreen::buildBand()
{
    Panel6 = new QFrame(this);
    Panel6->setObjectName("Panel6");
    Panel6->setToolTip("View current race statistics.");
    Panel6->setFrameShape(QFrame::Panel);
    Panel6->setFrameShadow(QFrame::Raised);
    Panel6->setAutoFillBackground(true);
    QPalette pal = Panel6->palette();
    pal.setColor(QPalette::Window, Qt::yellow);
    Panel6->setPalette(pal);

    auto* counters = new QGridLayout;
    counters->setHorizontalSpacing(10);
    counters->setVerticalSpacing(0);
    struct Counter
    {
        const char* labelName;
        const char* valueName;
        const char* caption;
        QLabel** label;
        QLabel** value;
    };
    const Counter all[] = {
        {"RLTotal", "RVTotal", "Tot", &RLTotal, &RVTotal},
        {"RLScheduled", "RVScheduled", "Sch", &RLScheduled, &RVScheduled},
        {"RLRaced", "RVRaced", "Run", &RLRaced, &RVRaced},
        {"RLSet", "RVSet", "Set", &RLSet, &RVSet},
        {"RLPeriod", "RVPeriod", "Per", &RLPeriod, &RVPeriod},
        {"RLHeat", "RVHeat", "Heat", &RLHeat, &RVHeat},
    };
    int column = 0;
    for (const Counter& c : all) {
        *c.value = addCounter(Panel6, c.labelName, c.valueName, c.caption, c.label);
        counters->addWidget(*c.label, 0, column);
        counters->addWidget(*c.value, 1, column);
        ++column;
    }

    const QString projectorHint = "Be sure you use a video projector with this screen.";
    QPalette blue = Panel6->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    Label17 = new QLabel("Korvex II", Panel6);
    Label17->setObjectName("Label17");
    Label18 = new QLabel("Racing", Panel6);
    Label18->setObjectName("Label18");
    for (QLabel* heading : {Label17, Label18}) {
        heading->setPalette(blue);
        heading->setFont(boldFont(Panel6, 22));
        heading->setToolTip(projectorHint);
        heading->setAlignment(Qt::AlignCenter);
    }
    auto* headings = new QVBoxLayout;
    headings->setSpacing(0);
    headings->addWidget(Label17);
    headings->addWidget(Label18);

    Image3 = new QLabel(Panel6);
    Image3->setObjectName("Image3");
    Image3->setToolTip("Be sure you expand this screen to the projector size.");
    const QPixmap picture(":/splash.png");
    if (!picture.isNull())
        Image3->setPixmap(picture.scaledToHeight(56, Qt::SmoothTransformation));

    btCreateRuns = addButton("btCreateRuns", m_ctx.session.progress().CreateRunsCaption,
                             "Click to schedule all 'running' cars in heats for this period.");
    btRunHeat =
        addButton("btRunHeat", "Run Heat", "Click to display the next heat and make the computer 'Ready'.");
    btCancelRace =
        addButton("btCancelRace", "Click to Pause Heat", "Click to hold off on the displayed heat for now.");
    btAccept = addButton("btAccept", "Accept All", "Accept the ALL results of the heat displayed.");
    btReRace =
        addButton("btReRace", "Re-Race Some", "Re-race some or all cars in the last heat immediately.");
    // Nothing is scheduled until the first recount says otherwise; the heat and its results
    // buttons appear only while a heat is run.
    btRunHeat->setEnabled(false);
    for (QPushButton* b : {btCancelRace, btAccept, btReRace}) {
        b->setEnabled(false);
        b->hide();
    }

    auto* band = new QHBoxLayout(Panel6);
    band->setContentsMargins(8, 4, 8, 4);
    band->addLayout(counters);
    band->addSpacing(16);
    band->addLayout(headings);
    band->addWidget(Image3);
    band->addStretch(1);
    for (QPushButton* b : {btCreateRuns, btRunHeat, btCancelRace, btAccept, btReRace})
        band->addWidget(b);
}

void RaceScreen::applyProgress(const RaceState& state)
{
    RVTotal->setText(QString::number(state.totalRacers));
    RVScheduled->setText(QString::number(state.scheduled));
    RVRaced->setText(QString::number(state.raced));
    RVSet->setText(QString::number(state.set));
    RVPeriod->setText(QString::number(state.period));
    // While a period runs the heat counter keeps its text.
    if (state.betweenPeriods)
        RVHeat->setText("X");
    setState(btCreateRuns, true, state.canCreateHeatOrder);
    setState(btRunHeat, true, state.canRunHeat);
    setState(btAccept, false, false);
    setState(btCancelRace, false, false);
    setState(btReRace, false, false);
}

void RaceScreen::showAverageRecord(const AverageRecord& record)
{
    m_recordText = record.recordLine;
    lRecord2->setText(m_recordText);
}

void RaceScreen::btCreateRunsClick()
{
    RaceSchedulingUi ui(m_ctx, *this);
    // The rebuild runs inside the scheduling transaction; what it found is shown only once
    // the schedule and the rebuild have been stored together.
    std::optional<RaceRecalculation::Outcome> rebuilt;
    HeatScheduler scheduler(m_ctx.session, ui, [this, &rebuilt] { rebuilt = m_ctx.recalc.rebuild(); });
    scheduler.CreateHeatOrder(m_ctx.timer.TimerConnected());
    if (rebuilt)
        m_ctx.recalc.publish(RaceRecalculation::Sender::Other, *rebuilt);
}

void RaceScreen::AnnouncePeriodEnd()
{
    RacePeriodEndUi ui(m_ctx, *this);
    m_ctx.session.progress().AnnouncePeriodEnd(m_ctx.dialogs, ui);
}
