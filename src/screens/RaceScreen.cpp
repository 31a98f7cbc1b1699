#include "RaceScreen.h"

#include "FontFit.h"
#include "RacePeriodEndUi.h"
#include "RaceSchedulingUi.h"
#include "Shell.h"
#include "SlotGuard.h"
#include "core/Dialogs.h"
#include "operations/HeatScheduler.h"
#include "operations/RaceHeat.h"
#include "operations/RaceRecalculation.h"
#include "operations/RaceSession.h"
#include "timer/TimerLink.h"
#include "timer/TimerSettings.h"
#include "widgets/HeatGrid.h"

#include <QButtonGroup>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <numeric>
#include <optional>

namespace {

constexpr int kRecordLinePixels = 22;
constexpr int kRecordLineLeastPixels = 10;

QFont boldFont(const QWidget* w, int pixelSize)
{
    QFont f = w->font();
    f.setBold(true);
    f.setPixelSize(pixelSize);
    return f;
}

// How a heat grid's columns share its width. A column given cells to show whole (places, lanes,
// cars, times) gets at least what its widest text needs in the font, the texts alternated into
// it included. The other columns (names, teams) share what is left in their proportions and
// elide, taking back first what the whole columns hold beyond their texts. Where the width
// cannot give them a fair part, the font shrinks first.
struct ColumnFit
{
    QFont font;
    QList<int> widths;
};

ColumnFit fitColumns(const HeatGrid* grid, QFont font, int width, const QList<int>& parts,
                     const QList<QList<int>>& shownWhole)
{
    // The item view keeps a margin on either side of a cell's text; one pixel more for rounding.
    const int margin = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1) + 1;
    const int columns = int(parts.size());
    const int whole = std::accumulate(parts.begin(), parts.end(), 0);
    QList<QStringList> texts(columns);
    for (int c = 0; c < columns; ++c)
        for (int source : shownWhole[c].isEmpty() ? QList<int>{c} : shownWhole[c])
            for (int r = 0; r < grid->rowCount(); ++r)
                if (grid->columnSpan(r, source) == 1)
                    texts[c] << grid->cell(r, source);
    const int leastForNames = width * 3 / 10;
    for (;;) {
        const QFontMetrics fm(font);
        QList<int> out, need;
        int taken = 0;
        int shared = 0;
        for (int c = 0; c < columns; ++c) {
            int textWidth = 0;
            for (const QString& t : texts[c])
                textWidth = std::max(textWidth, fm.horizontalAdvance(t) + margin);
            const int share = static_cast<int>(std::nearbyint(width * double(parts[c]) / whole));
            need << textWidth;
            if (shownWhole[c].isEmpty()) {
                shared += parts[c];
                out << 0;
            } else {
                out << std::max(share, textWidth);
                taken += out[c];
            }
        }
        const int rest = width - taken;
        if (rest >= leastForNames || font.pointSize() <= 6 || shared == 0) {
            int left = std::max(0, rest);
            int partsLeft = shared;
            int last = -1;
            for (int c = 0; c < columns; ++c)
                if (shownWhole[c].isEmpty()) {
                    out[c] = partsLeft == parts[c] ? left : left * parts[c] / partsLeft;
                    left -= out[c];
                    partsLeft -= parts[c];
                    last = c;
                }
            // A name that would elide takes back the whole columns' room beyond their texts.
            int short_ = 0, spare = 0;
            for (int c = 0; c < columns; ++c) {
                if (shownWhole[c].isEmpty())
                    short_ += std::max(0, need[c] - out[c]);
                else
                    spare += out[c] - need[c];
            }
            const int give = std::min(short_, spare);
            if (give > 0 && last >= 0) {
                int freed = 0;
                for (int c = 0; c < columns; ++c)
                    if (!shownWhole[c].isEmpty()) {
                        const int t = int(qint64(out[c] - need[c]) * give / spare);
                        out[c] -= t;
                        freed += t;
                    }
                for (int c = 0; c < columns && freed > 0; ++c)
                    if (shownWhole[c].isEmpty()) {
                        const int g = std::min(freed, std::max(0, need[c] - out[c]));
                        out[c] += g;
                        freed -= g;
                    }
                out[last] += freed;
            }
            return {font, out};
        }
        font.setPointSize(font.pointSize() - 1);
    }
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
    lRecord2->setFont(boldFont(this, kRecordLinePixels));
    lRecord2->setMinimumHeight(lRecord2->sizeHint().height());
    // However long a text turns up, it never widens the page.
    lRecord2->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(3, 3, 3, 3);
    page->addWidget(Panel6);
    page->addStretch(1); // the heat grids go here
    page->addWidget(lRecord2);

    connect(&m_ctx.session, &RaceSession::raceStateChanged, this,
            [this](const RaceState& state) { guarded([&] { applyProgress(state); }); });
    connect(&m_ctx.recalc, &RaceRecalculation::averageRecordChanged, this,
            [this](const AverageRecord& record) { guarded([&] { showAverageRecord(record); }); });
    connect(btCreateRuns, &QPushButton::clicked, this, [this] { guarded([this] { btCreateRunsClick(); }); });

    // The on-deck rotation along the bottom.
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(2000);
    connect(Timer1, &QTimer::timeout, this, [this] { guarded([this] { Timer1Timer(); }); });

    m_heat = new RaceHeat(m_ctx.session, m_ctx.timer, this);
    buildGrids();
    buildReRaceSelection();
    connect(btRunHeat, &QPushButton::clicked, this, [this] { guarded([this] { btRunHeatClick(); }); });
    connect(btCancelRace, &QPushButton::clicked, this, [this] { guarded([this] { btCancelRaceClick(); }); });
    connect(btAccept, &QPushButton::clicked, this, [this] { guarded([this] { btAcceptClick(); }); });
    connect(btReRace, &QPushButton::clicked, this, [this] { guarded([this] { btReRaceClick(); }); });
    connect(&m_ctx.timer, &TimerLink::timerSettingsRead, this,
            [this] { guarded([this] { showFixedRows(); }); });
    connect(&m_ctx.recalc, &RaceRecalculation::onDeckLaneTextsCleared, this, [this] {
        for (int k = 1; k <= 6; ++k)
            OnDeckTexts[k].clear();
    });
    // The heat on the track ends its wait by itself: results arrive or the line goes.
    connect(m_heat, &RaceHeat::resultsReceived, this, [this] { guarded([this] { showResults(); }); });
    connect(m_heat, &RaceHeat::waitAbandoned, this, [this] { guarded([this] { showReadyButtons(); }); });
}

template <class Work> void RaceScreen::guarded(Work&& work)
{
    guardSlot(m_ctx.dialogs, std::forward<Work>(work));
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
    m_counters = counters;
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
        m_picture = picture.scaledToHeight(56, Qt::SmoothTransformation);
    Image3->setPixmap(m_picture);

    btCreateRuns = addButton("btCreateRuns",
                             RaceSchedulingUi::createRunsCaption(m_ctx.session.progress().PeriodScheduled),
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
    m_raceState = state;
    // A heat on the track or its results on screen keep their buttons; the recount only
    // counts.
    RVTotal->setText(QString::number(state.totalRacers));
    RVScheduled->setText(QString::number(state.scheduled));
    RVRaced->setText(QString::number(state.raced));
    RVSet->setText(QString::number(state.set));
    RVPeriod->setText(QString::number(state.period));
    // While a period runs the heat counter keeps its text.
    if (state.betweenPeriods)
        RVHeat->setText("X");
    if (m_heat->state() != RaceHeat::State::Ready)
        return;
    setState(btCreateRuns, true, state.canCreateHeatOrder);
    setState(btRunHeat, true, state.canRunHeat);
    setState(btAccept, false, false);
    setState(btCancelRace, false, false);
    setState(btReRace, false, false);
    // Whatever the recount changed in the schedule, the preview follows it.
    showNextHeat();
}

void RaceScreen::showAverageRecord(const AverageRecord& record)
{
    m_recordText = record.recordLine;
    showRecordLine(m_recordText);
    // A new record joins the rotation at once, not with the next heat's on-deck list.
    OnDeckTexts[0] = m_recordText;
}

void RaceScreen::btCreateRunsClick()
{
    RaceSchedulingUi ui(m_ctx, *this);
    // The rebuild runs inside the scheduling transaction; what it found is shown only once
    // the schedule and the rebuild have been stored together.
    HeatScheduler scheduler(m_ctx.session, ui, [this, &ui] { ui.rebuilt = m_ctx.recalc.rebuild(); });
    scheduler.CreateHeatOrder(m_ctx.timer.TimerConnected());
}

void RaceScreen::AnnouncePeriodEnd()
{
    RacePeriodEndUi ui(m_ctx, *this);
    m_ctx.session.progress().AnnouncePeriodEnd(m_ctx.dialogs, ui);
}

void RaceScreen::buildGrids()
{
    // One shown at a time, on top of each other, below the band.
    HGReady = new HeatGrid(6, 4, this);
    HGReady->setObjectName("HGReady");
    HGResults = new HeatGrid(7, 5, this);
    HGResults->setObjectName("HGResults");
    HGResults->hide();
    // The page sets every column's width; the hidden header's least width, which grows with the
    // font, would otherwise widen narrow columns past the page's edge.
    for (HeatGrid* grid : {HGReady, HGResults})
        grid->horizontalHeader()->setMinimumSectionSize(1);
}

void RaceScreen::buildReRaceSelection()
{
    pReRaceSel = new QFrame(this);
    pReRaceSel->setObjectName("pReRaceSel");
    pReRaceSel->setFrameShape(QFrame::Panel);
    pReRaceSel->setFrameShadow(QFrame::Raised);
    pReRaceSel->setAutoFillBackground(true);
    pReRaceSel->setToolTip("Select OK or Re-Race as needed.");
    pReRaceSel->setFixedSize(440, 75 + 6 * 25 + 56);
    auto* title = new QLabel("Re-Race Selection", pReRaceSel);
    title->setObjectName("lReRaceSel");
    title->setFont(boldFont(pReRaceSel, 18));
    title->setGeometry(10, 8, 420, 28);
    auto* columns = new QLabel("OK  Re-Race  Lane  Car  Name", pReRaceSel);
    columns->setObjectName("lReRaceColumns");
    columns->setFont(boldFont(pReRaceSel, 13));
    columns->setGeometry(10, 44, 420, 22);
    for (int k = 0; k < 6; ++k) {
        auto* row = new QFrame(pReRaceSel);
        row->setObjectName(QString("pRRLane%1").arg(k + 1));
        row->setGeometry(4, 75 + k * 25, 432, 25);
        auto* group = new QButtonGroup(row);
        rbOK[k] = new QRadioButton(row);
        rbOK[k]->setObjectName(QString("rbOK%1").arg(k + 1));
        rbOK[k]->setGeometry(10, 2, 24, 20);
        rbOK[k]->setChecked(true);
        rbRR[k] = new QRadioButton(row);
        rbRR[k]->setObjectName(QString("rbRR%1").arg(k + 1));
        rbRR[k]->setGeometry(50, 2, 24, 20);
        group->addButton(rbOK[k]);
        group->addButton(rbRR[k]);
        lLane[k] = new QLabel(QString::number(k + 1), row);
        lLane[k]->setObjectName(QString("lLane%1").arg(k + 1));
        lLane[k]->setGeometry(100, 2, 30, 20);
        lCar[k] = new QLabel(row);
        lCar[k]->setObjectName(QString("lCar%1").arg(k + 1));
        lCar[k]->setGeometry(136, 2, 60, 20);
        lName[k] = new QLabel(row);
        lName[k]->setObjectName(QString("lName%1").arg(k + 1));
        lName[k]->setGeometry(200, 2, 228, 20);
        row->hide();
        pRRLane[k] = row;
    }
    bRROK = new QPushButton("Done", pReRaceSel);
    bRROK->setObjectName("bRROK");
    bRROK->setToolTip("Accept the OK's, re-race now the others.");
    bRROK->setGeometry(80, 75 + 6 * 25 + 12, 120, 34);
    bRRCancel = new QPushButton("Cancel", pReRaceSel);
    bRRCancel->setObjectName("bRRCancel");
    bRRCancel->setToolTip("Go back to the results screen with no changes.");
    bRRCancel->setGeometry(240, 75 + 6 * 25 + 12, 120, 34);
    connect(bRROK, &QPushButton::clicked, this, [this] { guarded([this] { bRROKClick(); }); });
    connect(bRRCancel, &QPushButton::clicked, this, [this] { guarded([this] { bRRCancelClick(); }); });
    pReRaceSel->hide();
}

void RaceScreen::showFixedRows()
{
    const int fixed = TimerSettings::fixedRowsForMask(m_ctx.timer.settings().TimerLaneMask);
    HGReady->setFixedRows(fixed);
    HGResults->setFixedRows(fixed);
    greyPreviewRows();
}

void RaceScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    guarded([this] { RaceResize(); });
}

void RaceScreen::RaceResize()
{
    const int W = width();
    const int Hh = height() - 110;
    if (W <= 0 || Hh <= 0)
        return;
    // Halves go to the even neighbour, as the sizes have always been rounded.
    const auto roundEven = [](double v) { return static_cast<int>(std::nearbyint(v)); };
    QFont font = HGReady->font();
    const int pointSize = std::min(roundEven(Hh * 23.0 / 290.0), roundEven(W * 23.0 / 623.0));
    font.setPointSize(std::max(1, pointSize));
    font.setBold(true);
    // The grids keep the page's margin on both sides: a column past the page's edge is cut.
    const QRect area(3, 80, W - 6, Hh);
    const int rowHeight = Hh / 7 - 1;
    // Unreadable lines can make more result rows than lanes: every row stays on screen, so
    // rows and font shrink together until all of them fit.
    const int resultRows = std::max(7, HGResults->rowCount());
    QFont resultsFont = font;
    resultsFont.setPointSize(std::max(1, pointSize * 7 / resultRows));
    // The results grid's proportions add up to more than the page (671 of 623): they are kept
    // relative to each other and fitted to the page. Lanes, cars, places and times always show
    // whole, the time column with the differences and "Record" that alternate into it.
    const ColumnFit ready = fitColumns(HGReady, font, area.width(), {48, 80, 319, 176}, {{0}, {1}, {}, {}});
    const ColumnFit results =
        fitColumns(HGResults, resultsFont, area.width(), {48, 48, 80, 319, 176}, {{0}, {1}, {2}, {}, {4, 6}});
    HGReady->layOut(ready.font, area, rowHeight, ready.widths);
    HGResults->layOut(results.font, area, Hh / resultRows - 1, results.widths);
    fitBand();
    showRecordLine(lRecord2->text());
    pReRaceSel->move(std::max(3, (W - pReRaceSel->width()) / 2), 90);
    pReRaceSel->raise();
}

void RaceScreen::fitBand()
{
    // On a narrow page the picture shrinks and then gives way, then the headings, then the
    // counters close up and the buttons take a smaller font: the counters and the buttons always show their
    // texts whole. Widths come from the texts, as the labels' own hints keep their least width.
    const auto textWidth = [](const QWidget* w, const QString& text, int pixelSize) {
        QFont f = w->font();
        f.setPixelSize(pixelSize);
        return QFontMetrics(f).horizontalAdvance(text);
    };
    const int gap = Panel6->layout()->spacing();
    const auto button = [&](const QPushButton* b, int pixelSize) {
        const int padding = b->sizeHint().width() - b->fontMetrics().horizontalAdvance(b->text());
        return textWidth(b, b->text(), pixelSize) + padding;
    };
    const auto buttons = [&](int pixelSize) {
        const int create = button(btCreateRuns, pixelSize);
        return std::max({create + button(btRunHeat, pixelSize), create + button(btCancelRace, pixelSize),
                         button(btAccept, pixelSize) + button(btReRace, pixelSize)}) +
               2 * gap;
    };
    const QLabel* labels[] = {RLTotal, RLScheduled, RLRaced, RLSet, RLPeriod, RLHeat};
    QLabel* values[] = {RVTotal, RVScheduled, RVRaced, RVSet, RVPeriod, RVHeat};
    const auto counters = [&](int leastValue, int spacing) {
        int w = 5 * spacing + gap;
        for (int i = 0; i < 6; ++i)
            w += std::max({textWidth(labels[i], labels[i]->text(), labels[i]->font().pixelSize()),
                           textWidth(values[i], values[i]->text(), values[i]->font().pixelSize()),
                           leastValue});
        return w;
    };
    const int headings = std::max(textWidth(Label17, Label17->text(), Label17->font().pixelSize()),
                                  textWidth(Label18, Label18->text(), Label18->font().pixelSize())) +
                         16 + gap;
    const int room = width() - 6 - 16 - 2 * Panel6->frameWidth();
    const int full = counters(48, 10) + buttons(15);
    const bool roomy = full + headings <= room;
    // Below a third of its width the picture says nothing.
    const int pictureRoom = room - full - headings - gap;
    const bool withPicture = roomy && !m_picture.isNull() && pictureRoom >= m_picture.width() / 3;
    const bool compact = full > room;
    const bool smallButtons = compact && counters(0, 4) + buttons(15) > room;
    if (withPicture && pictureRoom < m_picture.width())
        Image3->setPixmap(m_picture.scaledToWidth(pictureRoom, Qt::SmoothTransformation));
    else
        Image3->setPixmap(m_picture);
    Image3->setMaximumWidth(withPicture ? QWIDGETSIZE_MAX : 0);
    for (QLabel* heading : {Label17, Label18})
        heading->setMaximumWidth(roomy ? QWIDGETSIZE_MAX : 0);
    for (QLabel* value : values)
        value->setMinimumWidth(compact ? 0 : 48);
    m_counters->setHorizontalSpacing(compact ? 4 : 10);
    for (QPushButton* b : {btCreateRuns, btRunHeat, btCancelRace, btAccept, btReRace})
        b->setFont(boldFont(Panel6, smallButtons ? 12 : 15));
}

void RaceScreen::showRecordLine(const QString& text)
{
    lRecord2->setText(text);
    // A long line takes a smaller font rather than losing both its ends; the line keeps the
    // height of its full size so the page does not move as the texts turn.
    QFont f = lRecord2->font();
    f.setPixelSize(kRecordLinePixels);
    lRecord2->setFont(FontFit::shrunk(f, text, width() - 6 - 2 * lRecord2->margin(), kRecordLineLeastPixels));
}

void RaceScreen::ClearHeatGrid()
{
    HGReady->clearCells();
    HGReady->clearSpans();
    HGResults->clearCells();
    m_readyAlternated = false;
    m_resultsAlternated = false;
    m_readyRacers.clear();
    m_readyPreview = false;
    showNextHeat();
}

void RaceScreen::showReadyButtons()
{
    const bool scheduled = m_ctx.session.progress().ScheduledCount > 0;
    setState(btCreateRuns, true, !scheduled);
    setState(btRunHeat, true, scheduled);
    setState(btCancelRace, false, false);
    setState(btAccept, false, false);
    setState(btReRace, false, false);
    if (scheduled && m_ctx.shell.currentPage() == Page::Race)
        btRunHeat->setFocus();
    showNextHeat();
}

void RaceScreen::btRunHeatClick()
{
    if (!m_ctx.timer.TimerConnected()) {
        m_ctx.dialogs.notice(RaceHeat::noTimerText());
        return;
    }
    RaceResize();
    HGResults->hide();
    HGReady->show();
    const RaceHeat::Lineup& lineup = m_heat->loadLineup();
    RVHeat->setText(QString::number(lineup.heat));
    showLineup(lineup, false);
    LoadOnDeckList(lineup.heat + 1);

    if (!m_heat->startTimer()) {
        // The timer never heard of the heat: it stays scheduled, nothing waits.
        showReadyButtons();
        return;
    }
    // The heat now waits for its results; they, a pause or a page change end the wait.
    setState(btRunHeat, false, false);
    setState(btCancelRace, true, true);
    btCancelRace->setFocus();
}

void RaceScreen::showLineup(const RaceHeat::Lineup& lineup, bool preview)
{
    HGReady->clearCells();
    HGReady->clearSpans();
    m_readyAlternated = false;
    m_readyRacers = lineup.racers;
    m_readyPreview = preview;
    if (lineup.racers.isEmpty()) {
        // Between heats an empty schedule leaves the grid empty.
        if (!preview)
            HGReady->setCell(3, 2, "No Cars Assigned");
        return;
    }
    if (preview) {
        HGReady->setSpan(0, 0, 1, 4);
        HGReady->setCell(0, 0, nextHeatCaption(lineup.heat));
    } else {
        HGReady->setCell(0, 0, "Ln");
        HGReady->setCell(0, 1, " Car");
        HGReady->setCell(0, 2, "Name");
        HGReady->setCell(0, 3, m_ctx.session.categoryNames().value(0));
    }
    for (int k = 1; k <= 6; ++k) {
        HGReady->setCell(k, 0, " " + QString::number(k));
        HGReady->setCell(k, 2, "None");
    }
    for (const RacerRow& r : lineup.racers) {
        const int lane = r.LANE.value_or(0);
        if (lane < 1 || lane > 6)
            continue;
        HGReady->setCell(lane, 0, " " + QString::number(lane));
        HGReady->setCell(lane, 1, QString::asprintf("%4d", r.CAR_NUM.value_or(0)));
        HGReady->setCell(lane, 2, r.FIRST + " " + r.LAST);
        if (!r.MISC.isEmpty())
            HGReady->setCell(lane, 4, r.MISC);
        HGReady->setCell(lane, 3, r.GROUP1);
    }
    greyPreviewRows();
    RaceResize();
}

void RaceScreen::greyPreviewRows()
{
    if (!m_readyPreview)
        return;
    for (int r = 1; r < HGReady->rowCount(); ++r)
        for (int c = 0; c < HGReady->columnCount(); ++c)
            if (QTableWidgetItem* i = HGReady->item(r, c))
                i->setForeground(QColor(Qt::darkGray));
}

void RaceScreen::showNextHeat()
{
    if (m_heat->state() != RaceHeat::State::Ready || !m_ctx.session.store().isOpen())
        return;
    HGResults->hide();
    HGReady->show();
    showLineup(m_heat->nextLineup(), true);
}

void RaceScreen::btCancelRaceClick()
{
    m_heat->pause();
    // The paused heat is the next one again: it goes back to its preview.
    showNextHeat();
    btRunHeat->show();
    if (m_ctx.session.progress().ScheduledCount > 0) {
        btRunHeat->setEnabled(true);
        if (m_ctx.shell.currentPage() == Page::Race)
            btRunHeat->setFocus();
    }
    setState(btCancelRace, false, false);
    Timer1->stop();
    OnDeckIndex = 0;
    showRecordLine(m_recordText);
}

void RaceScreen::showResults()
{
    const HeatResults* shown = m_heat->results();
    if (!shown)
        return;
    const HeatResults& results = *shown;
    RVHeat->setText(QString::number(m_heat->heat()));
    HGReady->hide();
    HGResults->show();
    HGResults->clearCells();
    m_resultsAlternated = false;
    const QStringList header = HeatResults::headerCells();
    for (int c = 0; c < header.size(); ++c)
        HGResults->setCell(0, c, header[c]);
    int row = 1;
    for (const HeatResults::Row& r : results.rows()) {
        for (int c = 0; c < 7; ++c)
            HGResults->setCell(row, c, r.cell(c));
        ++row;
    }
    RaceResize();
    setState(btCreateRuns, false, btCreateRuns->isEnabled());
    setState(btReRace, true, true);
    setState(btRunHeat, false, false);
    setState(btAccept, true, true);
    if (m_ctx.shell.currentPage() == Page::Race)
        btAccept->setFocus();
    setState(btCancelRace, false, false);
    for (int k = 0; k < 6; ++k) {
        const bool ok = results.okLaneMask() & (1 << k);
        (ok ? rbOK[k] : rbRR[k])->setChecked(true);
    }
    HGResults->repaint();
    m_heat->resultsShown();
}

int RaceScreen::okLaneMask() const
{
    int mask = 0;
    for (int k = 0; k < 6; ++k)
        if (rbOK[k]->isChecked())
            mask |= 1 << k;
    return mask;
}

bool RaceScreen::acceptResults()
{
    if (m_heat->state() != RaceHeat::State::ResultsShown)
        return false;
    // On failure the error reaches the operator and the results stay shown to accept again.
    const RaceHeat::Accepted accepted = m_heat->accept(okLaneMask());
    btAccept->hide();
    m_ctx.shell.CaptionCalculate();
    showReadyButtons();
    ClearHeatGrid();
    // The heat is stored whatever became of its logs: the race goes on as after any accept.
    if (!accepted.textLogError.isEmpty())
        m_ctx.dialogs.critical(accepted.textLogError);
    AnnouncePeriodEnd();
    return true;
}

bool RaceScreen::nonFinishesConfirmed()
{
    const HeatResults* results = m_heat->results();
    // A heat where the timer recorded nothing may have missed its start: storing a non-finish
    // for its cars is asked, not assumed, on every way of accepting.
    if (!results || results->anyFinisher() || results->toStore(okLaneMask()).isEmpty())
        return true;
    return m_ctx.dialogs.confirm(RaceHeat::noFinisherText(m_heat->heat()),
                                 {Dialogs::Button::Yes, Dialogs::Button::No},
                                 Dialogs::Button::No) == Dialogs::Button::Yes;
}

void RaceScreen::btAcceptClick()
{
    pReRaceSel->hide();
    if (!nonFinishesConfirmed())
        return;
    acceptResults();
}

void RaceScreen::btReRaceClick()
{
    for (int k = 0; k < 6; ++k) {
        lCar[k]->clear();
        lName[k]->clear();
    }
    Timer1->stop();
    // The selection reads the normal columns.
    if (m_resultsAlternated)
        Timer1Timer();
    pReRaceSel->show();
    pReRaceSel->raise();
    const int lanes = m_ctx.session.lanesUsedMask();
    for (const RacerRow& r : m_heat->lineup().racers) {
        const int lane = r.LANE.value_or(0);
        if (lane < 1 || lane > 6 || !(lanes & (1 << (lane - 1))))
            continue;
        const int k = lane - 1;
        pRRLane[k]->move(pRRLane[k]->x(), 75 + k * 25);
        pRRLane[k]->show();
        lCar[k]->setText(QString::asprintf("%4d", r.CAR_NUM.value_or(0)));
        // The name as the ready grid shows it now: its misc text while that is alternated in.
        lName[k]->setText(m_readyAlternated && !r.MISC.isEmpty() ? r.MISC : r.FIRST + " " + r.LAST);
    }
    Timer1->start();
}

void RaceScreen::bRROKClick()
{
    Timer1->start();
    // No leaves the selection open to choose again.
    if (!nonFinishesConfirmed())
        return;
    pReRaceSel->hide();
    acceptResults();
}

void RaceScreen::bRRCancelClick()
{
    pReRaceSel->hide();
    Timer1->start();
}

void RaceScreen::LoadOnDeckList(int deckHeat)
{
    OnDeckTexts = m_heat->onDeckTexts(deckHeat, m_recordText, m_raceState.period);
    Timer1->start();
}

void RaceScreen::Timer1Timer()
{
    for (int tries = 0; tries < 7; ++tries) {
        const int i = (OnDeckIndex + tries) % 7;
        if (OnDeckTexts.value(i).isEmpty())
            continue;
        showRecordLine(OnDeckTexts[i]);
        OnDeckIndex = (i + 1) % 7;
        break;
    }
    // Only racers with a misc text alternate it with their name.
    for (const RacerRow& r : m_readyRacers)
        if (const int lane = r.LANE.value_or(0); lane >= 1 && lane <= 6 && !r.MISC.isEmpty())
            HGReady->swapColumns(2, 4, lane, lane);
    if (const HeatResults* results = m_heat->results()) {
        int row = 1;
        for (const HeatResults::Row& r : results->rows()) {
            if (!r.misc.isEmpty())
                HGResults->swapColumns(3, 5, row, row);
            ++row;
        }
    }
    HGResults->swapColumns(4, 6, 0, HGResults->rowCount() - 1);
    m_readyAlternated = !m_readyAlternated;
    m_resultsAlternated = !m_resultsAlternated;
}

void RaceScreen::RaceShow()
{
    HGReady->show();
    HGResults->hide();
    if (const int next = m_heat->nextHeat(); next > 0)
        LoadOnDeckList(next);
    // The last enabled of the four keeps the focus.
    for (QPushButton* b : {btRunHeat, btCancelRace, btAccept, btCreateRuns})
        if (b->isEnabled())
            b->setFocus();
}

void RaceScreen::RaceHide()
{
    Timer1->stop();
    settleHeat();
}

void RaceScreen::settleHeat()
{
    if (m_heat->state() == RaceHeat::State::Waiting)
        btCancelRaceClick();
    if (m_heat->state() != RaceHeat::State::ResultsShown)
        return;
    const QString heat = QString::number(m_heat->heat());
    const QString ask = "Heat " + heat +
                        " Results are Available! \n\"Yes\" to Accept them before leaving this "
                        "screen.\n\"No\" will require re-running Heat " +
                        heat + ".";
    // The page is left either way: results not accepted are dropped and the heat runs again.
    if (m_ctx.dialogs.confirm(ask, {Dialogs::Button::Yes, Dialogs::Button::No}) == Dialogs::Button::Yes &&
        nonFinishesConfirmed()) {
        pReRaceSel->hide();
        acceptResults();
        return;
    }
    m_heat->drop();
    pReRaceSel->hide();
    HGResults->hide();
    showReadyButtons();
}
