/*
 * Runs the audience's window: panels of labels showing the track, on deck, in the hole, results
 * and standings, or an award screen while awards are presented. The RaceBoard's changed signal
 * calls refresh, which sends the snapshot to showSnapshot or showAwards. Those put the full texts
 * into the labels through setText and then call relayout. relayout searches downward for the
 * largest pixel size at which every panel fits, then places each label through place, which
 * shrinks a text or cuts it with an ellipsis. Resizes and the corner widget being shown or hidden
 * also trigger relayout.
 */
#include "AudienceDisplay.h"

#include "FontFit.h"
#include "SlotGuard.h"
#include "operations/RaceBoard.h"
#include "operations/RaceRecalculation.h"
#include "operations/RaceSession.h"

#include <QCloseEvent>
#include <QLabel>
#include <QResizeEvent>
#include <QScreen>
#include <algorithm>

namespace {

const QColor kBackground(0, 0, 48);
const QColor kText(Qt::white);
const QColor kTitle(255, 221, 0);
// Lane numbers stand apart from the places and car numbers beside them.
const QColor kLane(150, 180, 255);

// The smallest type the display ever uses, in pixels: smaller, the back rows of a hall cannot read
// a 1024x768 projector any more, so a long name is cut rather than set smaller still.
constexpr int kMinPixelSize = 16;
// A text too wide for its place is set smaller first, but not below this share (percent) of the
// type around it: smaller, it looks like a different kind of line.
constexpr int kShrinkPercent = 80;
// Room kept for a name, in letters of average width, before the type of the whole display is made
// smaller: names of an ordinary length are then never cut.
constexpr int kNameLetters = 17;

// Builds one coloured label. With no focus and no text interaction, the display never takes
// keyboard input away from the operator's window.
QLabel* label(QWidget* parent, const QString& name, const QColor& colour)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, colour);
    l->setPalette(p);
    l->setFocusPolicy(Qt::NoFocus);
    l->setTextInteractionFlags(Qt::NoTextInteraction);
    // A racer's name is shown as typed, never read as markup.
    l->setTextFormat(Qt::PlainText);
    return l;
}

// Pixel sizes rather than point sizes, so the type follows the window's pixels whatever the
// screen's resolution.
QFont sized(QFont font, int px)
{
    font.setPixelSize(px);
    return font;
}

// Adds the widths plus one gap between each neighbouring pair. For example, {30, 40, 50} with gap
// 8 gives 136, and an empty list gives 0.
int sum(const QList<int>& widths, int gap)
{
    int total = 0;
    for (int w : widths)
        total += w;
    return total + gap * int(std::max<qsizetype>(0, widths.size() - 1));
}

} // namespace

// Everything the layout needs at one size of type.
struct AudienceDisplay::Sizes
{
    QFont body;
    QFont title;
    // rowH is one body line plus px/8, and titleH is one title line plus px/4.
    int rowH = 0;
    int titleH = 0;
    int gap = 0;     // between panels
    int cellGap = 0; // between columns
    int columnGap = 0;
    QList<int> carWidths; // of the fixed columns; 0 for the name
    QList<int> resultWidths;
    QList<int> standingWidths;
    // leftW is the width of the car panels' column and rightW that of the results. standingsW is
    // rightW less the corner widget and its gap.
    int leftW = 0;
    int rightW = 0;
    int standingsW = 0;
    // The side of the square corner widget, or 0 when there is none or it is hidden.
    int cornerSide = 0;
    bool fits = false;
};

// The window accepts no focus and shows without activating, so the operator keeps the keyboard.
// Without a board passed in, it builds and owns its own from the session, the recalculation and
// the heat.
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

    // The texts listed in a column are measured as its narrowest width, so the column keeps its
    // width as numbers come and go.
    const Column lane{Qt::AlignHCenter, {"6"}, false, true};
    // Most packs number their cars below 1000; a wider number widens its column when shown.
    const Column car{Qt::AlignRight, {"999"}};
    const Column name{Qt::AlignLeft, {}, true};
    const Column time{Qt::AlignRight, {"99.9999"}};
    m_track.name = "track";
    m_results.name = "results";
    m_deck.name = "deck";
    m_hole.name = "hole";
    m_standings.name = "standings";
    buildPanel(m_track, &lTrackTitle, "lTrackTitle", LaneRows, {lane, car, name});
    buildPanel(m_deck, &lDeckTitle, "lDeckTitle", LaneRows, {lane, car, name});
    buildPanel(m_hole, &lHoleTitle, "lHoleTitle", LaneRows, {lane, car, name});
    // The first column must hold "Tie", "dnf" or a digit; the last must hold the word Record or a
    // time.
    buildPanel(m_results, &lResultsTitle, "lResultsTitle", ResultRows,
               {{Qt::AlignRight, {"Tie", "dnf", "9"}},
                lane,
                car,
                name,
                time,
                {Qt::AlignRight, {"Record", "99.9999"}}});
    buildPanel(m_standings, &lStandingsTitle, "lStandingsTitle", StandingRows,
               {{Qt::AlignRight, {"999*"}}, car, name, time});

    lAwardTitle = label(this, "lAwardTitle", kTitle);
    lAwardPlace = label(this, "lAwardPlace", kTitle);
    lAwardPlace->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lAwardWinner = label(this, "lAwardWinner", kText);
    lAwardCar = label(this, "lAwardCar", kText);
    lAwardTeam = label(this, "lAwardTeam", kText);
    lAwardAverage = label(this, "lAwardAverage", kText);
    lAwardAverage->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_awards.name = "awards";
    // The awards list has two name columns, the award's title and the winner, which share the
    // width left over.
    buildPanel(m_awards, &lAwardsSoFarTitle, "lAwardsSoFarTitle", AwardRows,
               {name, {Qt::AlignRight, {"20th"}}, car, name, time});
    // The award labels stay hidden until a snapshot asks for awards.
    for (QLabel* l : awardLabels())
        l->hide();

    connect(m_board, &RaceBoard::changed, this, guarded(m_ctx.dialogs, this, &AudienceDisplay::refresh));
    resize(1024, 768);
    // Fills and lays out the labels at once from the board's current snapshot.
    refresh();
}

AudienceDisplay::~AudienceDisplay() = default;

// Creates every row up to the panel's largest count, with labels named after the panel, the row
// counted from 1 and the column, such as "track2_1". panel.rows later picks how many of those rows
// are used.
void AudienceDisplay::buildPanel(Panel& panel, QLabel** title, const QString& objectName, int rows,
                                 const QList<Column>& columns)
{
    *title = label(this, objectName, kTitle);
    panel.title = *title;
    panel.columns = columns;
    panel.rows = rows;
    for (int r = 1; r <= rows; ++r) {
        QList<QLabel*> cells;
        for (int c = 0; c < columns.size(); ++c) {
            QLabel* cell = label(this, QString("%1%2_%3").arg(panel.name).arg(r).arg(c), kText);
            cell->setAlignment(columns[c].align | Qt::AlignVCenter);
            if (columns[c].lane) {
                QPalette p = cell->palette();
                p.setColor(QPalette::WindowText, kLane);
                cell->setPalette(p);
            }
            cells << cell;
        }
        panel.cells << cells;
    }
}

// The full text is recorded in m_texts as well as set on the label, because place may replace what
// the label shows with a shortened copy.
void AudienceDisplay::setText(QLabel* label, const QString& text)
{
    m_texts[label] = text;
    label->setText(text);
}

// texts.value(c) gives an empty string past the list's end, so fill(panel, row, {}) blanks the
// whole row.
void AudienceDisplay::fill(Panel& panel, int row, const QStringList& texts)
{
    const QList<QLabel*>& cells = panel.cells[row - 1];
    for (int c = 0; c < cells.size(); ++c)
        setText(cells[c], texts.value(c));
}

// Rows beyond the last car are blanked.
void AudienceDisplay::fillCars(Panel& panel, const QList<RaceBoard::Car>& cars)
{
    for (int row = 1; row <= panel.cells.size(); ++row) {
        if (row > cars.size()) {
            fill(panel, row, {});
            continue;
        }
        const RaceBoard::Car& c = cars[row - 1];
        fill(panel, row, {QString::number(c.lane), QString::number(c.car), c.name});
    }
}

// Any unknown panel name falls back to the standings, and a row outside the range gives an empty
// list. The texts come from fullText rather than what the labels show.
QStringList AudienceDisplay::rowTexts(const QString& panel, int row) const
{
    const Panel* p = panel == "track"     ? &m_track
                     : panel == "results" ? &m_results
                     : panel == "deck"    ? &m_deck
                     : panel == "hole"    ? &m_hole
                     : panel == "awards"  ? &m_awards
                                          : &m_standings;
    QStringList out;
    if (row < 1 || row > p->cells.size())
        return out;
    for (const QLabel* l : p->cells[row - 1])
        out << fullText(l);
    return out;
}

void AudienceDisplay::refresh()
{
    showSnapshot(*m_board->snapshot());
}

void AudienceDisplay::showSnapshot(const RaceBoard::Snapshot& s)
{
    if (s.awardsShown) {
        showAwards(s);
        return;
    }
    // Leaving the awards shows the race's labels again.
    if (m_awardsMode) {
        m_awardsMode = false;
        setRaceShown(true);
    }
    // A row for each lane in use: a four-lane track gets larger type than a six-lane one.
    const int lanes = m_ctx.session.progress().LanesUsedCount;
    // A lane count outside 1 to LaneRows falls back to LaneRows. The clamp then raises the count
    // to the longest car list, still capped at LaneRows: with 4 lanes and 5 cars on deck, 5 rows
    // are used.
    m_laneRows = lanes >= 1 && lanes <= LaneRows ? lanes : LaneRows;
    for (const QList<RaceBoard::Car>* cars : {&s.trackCars, &s.deckCars, &s.holeCars})
        m_laneRows = std::clamp(int(cars->size()), m_laneRows, int(LaneRows));
    for (Panel* p : {&m_track, &m_deck, &m_hole})
        p->rows = m_laneRows;
    // Lines the timer garbled add rows to the results, for as long as they are shown.
    m_results.rows = std::clamp(int(s.results.size()), m_laneRows, int(ResultRows));

    setText(lRaceTitle,
            s.raceName + "  -  Set " + QString::number(s.set) + "  Period " + QString::number(s.period));
    setText(lRecord, s.recordLine);

    setText(lTrackTitle, RaceBoard::trackTitle(s));
    fillCars(m_track, s.trackCars);

    setText(lResultsTitle,
            s.resultsHeat > 0 ? "Results of heat " + QString::number(s.resultsHeat) : "Results");
    int row = 1;
    // Results beyond ResultRows are dropped, and the rows below the last result are blanked.
    for (const RaceBoard::Result& r : s.results)
        if (row <= ResultRows)
            fill(m_results, row++, {r.position.trimmed(), r.lane, r.car, r.name, r.time, r.diff});
    for (; row <= ResultRows; ++row)
        fill(m_results, row, {});

    fillCars(m_deck, s.deckCars);
    if (s.deckHeat > 0) {
        setText(lDeckTitle, "On deck: heat " + QString::number(s.deckHeat));
    } else {
        setText(lDeckTitle, "On deck");
        // Nothing scheduled after the heat on the track: the period ends with it.
        if (s.trackHeat > 0)
            fill(m_deck, 1, {QString(), QString(), "Last Heat of Period " + QString::number(s.period)});
    }
    fillCars(m_hole, s.holeCars);
    setText(lHoleTitle, s.holeHeat > 0 ? "In the hole: heat " + QString::number(s.holeHeat) : "In the hole");

    setText(lStandingsTitle, "Standings");
    for (row = 1; row <= StandingRows; ++row) {
        if (row > s.standings.size()) {
            fill(m_standings, row, {});
            continue;
        }
        const RaceBoard::Standing& st = s.standings[row - 1];
        fill(m_standings, row,
             {st.place, QString::number(st.car), st.name, RaceBoard::averageText(st.average, st.heatsRun)});
    }
    relayout();
}

// Every race label, unused rows included; placePanel hides the unused ones again.
QList<QLabel*> AudienceDisplay::raceLabels() const
{
    QList<QLabel*> out{lTrackTitle, lResultsTitle, lDeckTitle, lHoleTitle, lStandingsTitle};
    for (const Panel* p : {&m_track, &m_results, &m_deck, &m_hole, &m_standings})
        for (const QList<QLabel*>& cells : p->cells)
            out << cells;
    return out;
}

QList<QLabel*> AudienceDisplay::awardLabels() const
{
    QList<QLabel*> out{lAwardTitle, lAwardPlace,   lAwardWinner,     lAwardCar,
                       lAwardTeam,  lAwardAverage, lAwardsSoFarTitle};
    for (const QList<QLabel*>& cells : m_awards.cells)
        out << cells;
    return out;
}

void AudienceDisplay::setRaceShown(bool shown)
{
    // The race's rows are shown again, where they are used, by the next layout.
    for (QLabel* l : raceLabels())
        l->setVisible(shown);
    for (QLabel* l : awardLabels())
        l->setVisible(!shown);
}

// The latest award is shown large. With none yet, the screen shows the race name and the number of
// awards to come.
void AudienceDisplay::showAwards(const RaceBoard::Snapshot& s)
{
    if (!m_awardsMode) {
        m_awardsMode = true;
        setRaceShown(false);
    }
    setText(lRaceTitle, s.raceName + "  -  Awards");
    setText(lRecord, s.awardsProvisional);
    if (s.awards.isEmpty()) {
        setText(lAwardTitle, "Awards");
        setText(lAwardPlace, QString());
        setText(lAwardWinner, s.raceName);
        setText(lAwardCar, QString::number(s.awardsTotal) + (s.awardsTotal == 1 ? " award" : " awards"));
        setText(lAwardTeam, QString());
        setText(lAwardAverage, QString());
    } else {
        const Award& a = s.awards.last();
        setText(lAwardTitle, a.title);
        setText(lAwardPlace, a.placeText);
        setText(lAwardWinner, a.winnerName());
        setText(lAwardCar,
                a.isForRacer() ? "Car #" + QString::number(a.racer.CAR_NUM.value_or(0)) : QString());
        // A team award names its team in its title already.
        setText(lAwardTeam, a.kind == Award::Kind::Overall ? a.team : QString());
        setText(lAwardAverage, RaceBoard::averageText(a.average, a.heats));
    }
    setText(lAwardsSoFarTitle, s.awards.size() > 1 ? "Presented so far" : QString());
    // The latest first: the one just before the award on show heads the list.
    for (int row = 1; row <= AwardRows; ++row) {
        // Counts back from the award before the one on show. With 5 awards, row 1 shows index 3,
        // row 4 shows index 0, and later rows are blanked.
        const qsizetype i = s.awards.size() - 1 - row;
        if (i < 0) {
            fill(m_awards, row, {});
            continue;
        }
        const Award& a = s.awards[i];
        fill(m_awards, row,
             {a.title, a.placeText, a.isForRacer() ? QString::number(a.racer.CAR_NUM.value_or(0)) : QString(),
              a.winnerName(), RaceBoard::averageText(a.average, a.heats)});
    }
    m_awards.rows = AwardRows;
    relayout();
}

// Steps the type down one pixel at a time from a sixteenth of the area's height until the whole
// stack fits its height and two ordinary names fit across. At kMinPixelSize it stops whatever the
// result. The larger sizes derive from the body size; at 40 px the title is 50, the winner 120,
// the place and award title 80, and the details 60.
void AudienceDisplay::relayoutAwards(const QRect& area)
{
    Sizes z;
    QFont big;
    QFont huge;
    QFont detail;
    int px = std::max(kMinPixelSize, area.height() / 16);
    int bigH = 0;
    int hugeH = 0;
    int detailH = 0;
    QList<int> widths;
    for (;; --px) {
        z.body = font();
        z.body.setBold(true);
        z.body.setPixelSize(px);
        z.title = sized(z.body, px * 5 / 4);
        big = sized(z.body, px * 2);
        huge = sized(z.body, px * 3);
        detail = sized(z.body, px * 3 / 2);
        const QFontMetrics fm(z.body);
        z.rowH = fm.height() + px / 8;
        z.titleH = QFontMetrics(z.title).height() + px / 4;
        z.gap = px / 2;
        z.cellGap = px / 2;
        z.columnGap = px;
        bigH = QFontMetrics(big).height();
        hugeH = QFontMetrics(huge).height();
        detailH = QFontMetrics(detail).height() + px / 4;
        widths = columnWidths({&m_awards}, fm);
        const int height =
            z.titleH + z.rowH + z.gap + bigH + hugeH + detailH + z.gap + z.titleH + AwardRows * z.rowH;
        // Two names share what the numbers leave: each keeps room for an ordinary one.
        const bool across = area.width() - sum(widths, z.cellGap) >= 2 * fm.averageCharWidth() * kNameLetters;
        if ((height <= area.height() && across) || px <= kMinPixelSize)
            break;
    }

    int y = area.top();
    place(lRaceTitle, QRect(area.left(), y, area.width(), z.titleH), z.title, true);
    y += z.titleH;
    place(lRecord, QRect(area.left(), y, area.width(), z.rowH), z.body, true);
    y += z.rowH + z.gap;

    // The place is set at its full width against the right edge, and the award's title takes what
    // remains, less a gap.
    const int placeW = FontFit::drawnWidth(QFontMetrics(big), fullText(lAwardPlace));
    place(lAwardPlace, QRect(area.right() + 1 - placeW, y, placeW, bigH), big, false);
    place(lAwardTitle, QRect(area.left(), y, area.width() - placeW - z.columnGap, bigH), big, true,
          kMinPixelSize);
    y += bigH;
    // The winner's name is what the hall waits for: it shrinks a long way before it loses a letter.
    place(lAwardWinner, QRect(area.left(), y, area.width(), hugeH), huge, true, px);
    y += hugeH;
    const QFontMetrics dfm(detail);
    const int carW = FontFit::drawnWidth(dfm, fullText(lAwardCar));
    const int averageW = FontFit::drawnWidth(dfm, fullText(lAwardAverage));
    place(lAwardCar, QRect(area.left(), y, carW, detailH), detail, false);
    place(lAwardAverage, QRect(area.right() + 1 - averageW, y, averageW, detailH), detail, false);
    // The team sits between the car and the average. The gap is added only when there is car text,
    // and the width never goes below 0.
    const int teamX = area.left() + carW + (carW > 0 ? z.columnGap : 0);
    place(lAwardTeam,
          QRect(teamX, y, std::max(0, area.right() + 1 - averageW - z.columnGap - teamX), detailH), detail,
          true, kMinPixelSize);
    y += detailH + z.gap;

    const int listH = z.titleH + AwardRows * z.rowH;
    // The square corner is as tall as the list but at most a sixth of the area, and the list
    // narrows by its side and a gap.
    const int cornerSide = m_corner && !m_corner->isHidden() ? std::min(listH, area.height() / 6) : 0;
    const int listW = area.width() - (cornerSide > 0 ? cornerSide + z.columnGap : 0);
    placePanel(m_awards, QRect(area.left(), y, listW, listH), widths, z);
    if (cornerSide > 0)
        m_corner->setGeometry(area.right() + 1 - cornerSide, y, cornerSide, cornerSide);
}

// The display owns the corner widget: it deletes the previous one and re-parents the new one. It
// watches the widget so that showing or hiding it triggers a new layout.
void AudienceDisplay::setCornerWidget(QWidget* widget)
{
    delete m_corner;
    m_corner = widget;
    if (widget) {
        widget->setParent(this);
        widget->setFocusPolicy(Qt::NoFocus);
        widget->installEventFilter(this);
        widget->show();
    }
    relayout();
}

bool AudienceDisplay::eventFilter(QObject* watched, QEvent* event)
{
    // The corner shown or hidden gives the standings less or more room.
    if (watched == m_corner &&
        (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
        guardSlot(m_ctx.dialogs, [this] { relayout(); });
    // The event is always passed on; the filter only observes it.
    return QWidget::eventFilter(watched, event);
}

// Only the car panels have three columns, so only their rows can be notes.
bool AudienceDisplay::isNote(const QList<QLabel*>& cells) const
{
    // A note instead of a car (the last heat of a period) takes the whole row.
    return cells.size() == 3 && fullText(cells[0]).isEmpty() && fullText(cells[1]).isEmpty();
}

// Every panel in the group uses the first panel's columns, so the three car panels line up. A
// fixed column is as wide as the widest of its sample texts and of every cell's full text, hidden
// rows included. Name columns stay at 0.
QList<int> AudienceDisplay::columnWidths(const QList<const Panel*>& group, const QFontMetrics& fm) const
{
    const Panel& first = *group.first();
    QList<int> widths(first.columns.size(), 0);
    for (int c = 0; c < widths.size(); ++c) {
        if (first.columns[c].name)
            continue;
        for (const QString& t : first.columns[c].widest)
            widths[c] = std::max(widths[c], FontFit::drawnWidth(fm, t));
        for (const Panel* p : group)
            for (const QList<QLabel*>& cells : p->cells)
                widths[c] = std::max(widths[c], FontFit::drawnWidth(fm, fullText(cells[c])));
    }
    return widths;
}

// When the panels are too tall at this size it returns at once with fits false, unless px is
// already the smallest allowed. At the smallest size the widths are computed whatever the height.
AudienceDisplay::Sizes AudienceDisplay::sizesFor(int px, const QRect& area) const
{
    Sizes z;
    z.body = font();
    z.body.setBold(true);
    z.body.setPixelSize(px);
    z.title = sized(z.body, px * 5 / 4);
    const QFontMetrics fm(z.body);
    const QFontMetrics tfm(z.title);
    z.rowH = fm.height() + px / 8;
    z.titleH = tfm.height() + px / 4;
    z.gap = px / 2;
    z.cellGap = px / 2;
    z.columnGap = px;

    const int carPanelH = z.titleH + m_laneRows * z.rowH;
    const int resultsH = z.titleH + m_results.rows * z.rowH;
    const int standingsH = z.titleH + StandingRows * z.rowH;
    const int headerH = z.titleH + z.rowH + z.gap;
    // Measured across only where the height allows: the type is tried from large to small.
    if (headerH + std::max(3 * carPanelH + 2 * z.gap, resultsH + z.gap + standingsH) > area.height() &&
        px > kMinPixelSize)
        return z;

    z.carWidths = columnWidths({&m_track, &m_deck, &m_hole}, fm);
    z.resultWidths = columnWidths({&m_results}, fm);
    z.standingWidths = columnWidths({&m_standings}, fm);
    z.cornerSide = m_corner && !m_corner->isHidden() ? std::min(standingsH, area.height() / 6) : 0;
    const int cornerW = z.cornerSide > 0 ? z.cornerSide + z.columnGap : 0;
    const int leftFixed = sum(z.carWidths, z.cellGap);
    // The right side must hold the wider of the results' fixed columns and the standings' fixed
    // columns plus the corner.
    const int rightFixed =
        std::max(sum(z.resultWidths, z.cellGap), sum(z.standingWidths, z.cellGap) + cornerW);
    // What is left goes to the names, as much on each side.
    const int nameW = (area.width() - z.columnGap - leftFixed - rightFixed) / 2;
    z.leftW = leftFixed + nameW;
    z.rightW = area.width() - z.columnGap - z.leftW;
    z.standingsW = z.rightW - cornerW;

    // The size fits only if each name keeps room for kNameLetters average letters and every panel
    // title and note row fits its width.
    bool fitsAcross = nameW >= fm.averageCharWidth() * kNameLetters;
    for (const QLabel* t : {lTrackTitle, lDeckTitle, lHoleTitle})
        fitsAcross = fitsAcross && FontFit::drawnWidth(tfm, fullText(t)) <= z.leftW;
    fitsAcross = fitsAcross && FontFit::drawnWidth(tfm, fullText(lResultsTitle)) <= z.rightW &&
                 FontFit::drawnWidth(tfm, fullText(lStandingsTitle)) <= z.standingsW;
    for (const Panel* p : {&m_track, &m_deck, &m_hole})
        for (const QList<QLabel*>& cells : p->cells)
            if (isNote(cells))
                fitsAcross = fitsAcross && FontFit::drawnWidth(fm, fullText(cells[2])) <= z.leftW;
    z.fits = fitsAcross;
    return z;
}

void AudienceDisplay::relayout()
{
    // Margins are a sixty-fourth of the window, at least 8 px across and 6 px down; a 1024x768
    // window gets 16 and 12.
    const int mx = std::max(8, width() / 64);
    const int my = std::max(6, height() / 64);
    const QRect area = rect().adjusted(mx, my, -mx, -my);
    if (m_awardsMode) {
        relayoutAwards(area);
        return;
    }
    // The largest type with which every panel fits; at the smallest, the names give way.
    int px = std::max(kMinPixelSize, area.height() / 16);
    Sizes z = sizesFor(px, area);
    // At kMinPixelSize the sizes are used even when they do not fit, and place then cuts the
    // names.
    while (!z.fits && px > kMinPixelSize)
        z = sizesFor(--px, area);

    int y = area.top();
    place(lRaceTitle, QRect(area.left(), y, area.width(), z.titleH), z.title, true);
    y += z.titleH;
    place(lRecord, QRect(area.left(), y, area.width(), z.rowH), z.body, true);
    y += z.rowH + z.gap;

    const int carPanelH = z.titleH + m_laneRows * z.rowH;
    // The car panels stack on the left. The results, then the standings, stand on the right, with
    // the corner at the standings' top right.
    int left = y;
    for (const Panel* p : {&m_track, &m_deck, &m_hole}) {
        placePanel(*p, QRect(area.left(), left, z.leftW, carPanelH), z.carWidths, z);
        left += carPanelH + z.gap;
    }

    const int rightX = area.left() + z.leftW + z.columnGap;
    const int resultsH = z.titleH + m_results.rows * z.rowH;
    placePanel(m_results, QRect(rightX, y, z.rightW, resultsH), z.resultWidths, z);
    const int standingsY = y + resultsH + z.gap;
    placePanel(m_standings, QRect(rightX, standingsY, z.standingsW, z.titleH + StandingRows * z.rowH),
               z.standingWidths, z);
    if (z.cornerSide > 0)
        m_corner->setGeometry(rightX + z.rightW - z.cornerSide, standingsY, z.cornerSide, z.cornerSide);
}

void AudienceDisplay::placePanel(const Panel& panel, const QRect& area, const QList<int>& widths,
                                 const Sizes& z)
{
    place(panel.title, QRect(area.left(), area.top(), area.width(), z.titleH), z.title, true);
    // Names share what the other columns leave.
    const int names = int(
        std::count_if(panel.columns.begin(), panel.columns.end(), [](const Column& c) { return c.name; }));
    // Each name column gets an equal share of what the fixed columns and gaps leave.
    const int nameW = (area.width() - sum(widths, z.cellGap)) / std::max(1, names);
    for (int r = 0; r < panel.cells.size(); ++r) {
        // Labels exist for every possible row, so the rows beyond panel.rows are hidden here.
        if (r >= panel.rows) {
            for (QLabel* cell : panel.cells[r])
                cell->hide();
            continue;
        }
        const QList<QLabel*>& cells = panel.cells[r];
        const int y = area.top() + z.titleH + r * z.rowH;
        const bool note = isNote(cells);
        int x = area.left();
        for (int c = 0; c < cells.size(); ++c) {
            const bool name = panel.columns[c].name;
            // A note's name cell spans the whole panel and the other cells get no width. The note
            // is never cut.
            const int w = note ? (name ? area.width() : 0) : name ? std::max(0, nameW) : widths[c];
            place(cells[c], QRect(note && name ? area.left() : x, y, w, z.rowH), z.body, name && !note);
            cells[c]->show();
            x += w + z.cellGap;
        }
    }
}

// The floor defaults to kShrinkPercent of the font's size but not below kMinPixelSize: 40 px gives
// 32, 18 px gives 16. A floorPx above 0 replaces that share, still not below 16. A text that is
// still too wide is cut only when mayCut allows; otherwise it is shown whole.
void AudienceDisplay::place(QLabel* label, const QRect& box, const QFont& font, bool mayCut, int floorPx)
{
    label->setGeometry(box);
    const QString text = fullText(label);
    const int floor = floorPx > 0 ? std::max(kMinPixelSize, floorPx)
                                  : std::max(kMinPixelSize, font.pixelSize() * kShrinkPercent / 100);
    const QFont f = FontFit::shrunk(font, text, box.width(), floor);
    const int need = FontFit::drawnWidth(QFontMetrics(f), text);
    label->setFont(f);
    if (need <= box.width() || !mayCut) {
        label->setText(text);
        return;
    }
    const QFontMetrics fm(f);
    QString cut = fm.elidedText(text, Qt::ElideRight, box.width());
    // The ink of the last letter kept can reach past its advance.
    for (int w = box.width() - 1; w > 0 && FontFit::drawnWidth(fm, cut) > box.width(); --w)
        cut = fm.elidedText(text, Qt::ElideRight, w);
    label->setText(cut);
}

void AudienceDisplay::showOn(QScreen* screen, const QWidget* operatorWindow)
{
    if (screen)
        setScreen(screen);
    // When there is no screen, or the operator's window is on the same screen, the display opens
    // as an ordinary window of at most 1024x768 at the top left of the available area. Otherwise
    // it fills its own screen.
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
    // Emitted after the base class has handled the close.
    emit closed();
}

void AudienceDisplay::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Any new size means a new search for the type size.
    relayout();
}
