#include "AudienceDisplay.h"

#include "SlotGuard.h"
#include "operations/RaceBoard.h"
#include "operations/RaceRecalculation.h"
#include "operations/RaceSession.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const QColor kBackground(0, 0, 48);
const QColor kText(Qt::white);
const QColor kTitle(255, 221, 0);

QLabel* label(QWidget* parent, const QString& name, const QColor& colour)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, colour);
    l->setPalette(p);
    l->setFocusPolicy(Qt::NoFocus);
    l->setTextInteractionFlags(Qt::NoTextInteraction);
    // A long name is cut at its column rather than pushing the others off the screen.
    l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return l;
}

} // namespace

AudienceDisplay::AudienceDisplay(const ScreenContext& context, RaceHeat& heat, RaceBoard* board)
    : QWidget(nullptr, Qt::Window | Qt::WindowDoesNotAcceptFocus), m_ctx(context), m_board(board)
{
    setObjectName("AudienceDisplay");
    setWindowTitle("Heatkeeper - Audience");
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Left open, it must not keep the program running after the main window has closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kBackground);
    setPalette(pal);
    if (!m_board) {
        m_ownBoard = std::make_unique<RaceBoard>(context.session, context.recalc, heat);
        m_board = m_ownBoard.get();
    }

    lRaceTitle = label(this, "lRaceTitle", kTitle);
    lRecord = label(this, "lRecord", kText);
    // The record has a line of its own: beside the title it would be cut on a 4:3 screen.
    auto* top = new QVBoxLayout;
    top->setSpacing(0);
    top->addWidget(lRaceTitle);
    top->addWidget(lRecord);

    m_track.name = "track";
    m_results.name = "results";
    m_deck.name = "deck";
    m_standings.name = "standings";
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(12);
    grid->addWidget(buildPanel(m_track, &lTrackTitle, "lTrackTitle", LaneRows, {1, 2, 6}), 0, 0);
    grid->addWidget(buildPanel(m_results, &lResultsTitle, "lResultsTitle", ResultRows, {2, 1, 2, 6, 3, 3}), 0,
                    1);
    grid->addWidget(buildPanel(m_deck, &lDeckTitle, "lDeckTitle", LaneRows, {1, 2, 6}), 1, 0);
    grid->addWidget(buildPanel(m_standings, &lStandingsTitle, "lStandingsTitle", StandingRows, {2, 2, 6, 3}),
                    1, 1);
    grid->setColumnStretch(0, 4);
    grid->setColumnStretch(1, 5);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(24, 16, 24, 16);
    page->addLayout(top);
    page->addLayout(grid, 1);

    connect(m_board, &RaceBoard::changed, this, guarded(m_ctx.dialogs, this, &AudienceDisplay::refresh));
    resize(1024, 768);
    setFonts();
    refresh();
}

AudienceDisplay::~AudienceDisplay() = default;

QWidget* AudienceDisplay::buildPanel(Panel& panel, QLabel** title, const QString& objectName, int rows,
                                     const QList<int>& stretch)
{
    auto* box = new QWidget(this);
    box->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QGridLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(12);
    layout->setVerticalSpacing(2);
    *title = label(box, objectName, kTitle);
    layout->addWidget(*title, 0, 0, 1, int(stretch.size()));
    for (int r = 1; r <= rows; ++r) {
        QList<QLabel*> cells;
        for (int c = 0; c < stretch.size(); ++c) {
            QLabel* cell = label(box, QString("%1%2_%3").arg(panel.name).arg(r).arg(c), kText);
            layout->addWidget(cell, r, c);
            cells << cell;
        }
        panel.cells << cells;
    }
    for (int c = 0; c < stretch.size(); ++c)
        layout->setColumnStretch(c, stretch[c]);
    layout->setRowStretch(rows + 1, 1);
    return box;
}

void AudienceDisplay::fill(Panel& panel, int row, const QStringList& texts)
{
    const QList<QLabel*>& cells = panel.cells[row - 1];
    for (int c = 0; c < cells.size(); ++c)
        cells[c]->setText(texts.value(c));
}

QStringList AudienceDisplay::rowTexts(const QString& panel, int row) const
{
    const Panel* p = panel == "track"     ? &m_track
                     : panel == "results" ? &m_results
                     : panel == "deck"    ? &m_deck
                                          : &m_standings;
    QStringList out;
    if (row < 1 || row > p->cells.size())
        return out;
    for (const QLabel* l : p->cells[row - 1])
        out << l->text();
    return out;
}

void AudienceDisplay::refresh()
{
    showSnapshot(*m_board->snapshot());
}

void AudienceDisplay::showSnapshot(const RaceBoard::Snapshot& snapshot)
{
    const RaceBoard::Snapshot* s = &snapshot;
    lRaceTitle->setText(s->raceName + "  -  Set " + QString::number(s->set) + "  Period " +
                        QString::number(s->period));
    lRecord->setText(s->recordLine);

    lTrackTitle->setText(RaceBoard::trackTitle(*s));
    for (int r = 1; r <= LaneRows; ++r)
        fill(m_track, r, {});
    int row = 1;
    for (const RaceBoard::Car& c : s->trackCars)
        if (row <= LaneRows)
            fill(m_track, row++, {QString::number(c.lane), QString::number(c.car), c.name});

    lResultsTitle->setText(s->resultsHeat > 0 ? "Results of heat " + QString::number(s->resultsHeat)
                                              : "Results");
    row = 1;
    for (const RaceBoard::Result& r : s->results)
        if (row <= ResultRows)
            fill(m_results, row++, {r.position.trimmed(), r.lane, r.car, r.name, r.time, r.diff});
    for (; row <= ResultRows; ++row)
        fill(m_results, row, {});

    for (int r = 1; r <= LaneRows; ++r)
        fill(m_deck, r, {});
    if (s->deckHeat <= 0) {
        lDeckTitle->setText("On deck");
    } else if (s->deckCars.isEmpty()) {
        lDeckTitle->setText("On deck");
        fill(m_deck, 1, {QString(), QString(), "Last Heat of Period " + QString::number(s->period)});
    } else {
        lDeckTitle->setText("On deck: heat " + QString::number(s->deckHeat));
        row = 1;
        for (const RaceBoard::Car& c : s->deckCars)
            if (row <= LaneRows)
                fill(m_deck, row++, {QString::number(c.lane), QString::number(c.car), c.name});
    }

    lStandingsTitle->setText("Standings");
    for (row = 1; row <= StandingRows; ++row) {
        if (row > s->standings.size()) {
            fill(m_standings, row, {});
            continue;
        }
        const RaceBoard::Standing& st = s->standings[row - 1];
        fill(m_standings, row,
             {st.place, QString::number(st.car), st.name, RaceBoard::averageText(st.average, st.heatsRun)});
    }
}

void AudienceDisplay::showOn(QScreen* screen, const QWidget* operatorWindow)
{
    if (screen)
        setScreen(screen);
    const bool shared = !screen || (operatorWindow && operatorWindow->screen() == screen);
    if (shared) {
        const QRect area = (screen ? screen : this->screen())->availableGeometry();
        showNormal();
        resize(std::min(1024, area.width()), std::min(768, area.height()));
        move(area.topLeft());
    } else {
        setGeometry(screen->geometry());
        showFullScreen();
    }
}

void AudienceDisplay::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    emit closed();
}

void AudienceDisplay::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    setFonts();
}

void AudienceDisplay::setFonts()
{
    // Sized from the window: about 22 lines of text fill the height, 42 characters the width.
    const int px = std::max(10, std::min(height() / 22, width() / 42));
    QFont body = font();
    body.setPixelSize(px);
    body.setBold(true);
    QFont title = body;
    title.setPixelSize(px * 5 / 4);
    for (QLabel* l : findChildren<QLabel*>())
        l->setFont(body);
    for (QLabel* l : {lRaceTitle, lTrackTitle, lResultsTitle, lDeckTitle, lStandingsTitle})
        l->setFont(title);
}
