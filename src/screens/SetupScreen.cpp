/*
 * Builds the Setup tab's widgets in four panels (times, announcement, lanes, names) and wires them
 * to the race session, the timer link and the shell through the shared ScreenContext. When the
 * operator changes the tie time, end time or announcement style, the value goes into the session's
 * settings, is sent to the timer, and is stored at once if the race store is open. Values the
 * timer replaced can be sent back with one button. The lane boxes are enabled from the race
 * progress and the timer's lane mask, and their ticked set becomes the session's lanes through
 * useLaneBoxes. Every slot and event filter runs through guarded or guardSlot, so an error is
 * shown as a dialog. Names typed into the grid go to the group table at once and reach the session
 * when the grid is left.
 */
#include "SetupScreen.h"

#include "Shell.h"
#include "SlotGuard.h"
#include "core/Dialogs.h"
#include "operations/RaceSession.h"
#include "racing/RaceState.h"
#include "racing/TimerLaneFacts.h"
#include "standings/Standings.h"
#include "store/GroupTable.h"
#include "timer/TimerLink.h"
#include "widgets/CategoryNameGrid.h"
#include "widgets/QrCodeView.h"
#include "widgets/ServiceConsole.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>

namespace {
// Top of the lane boxes inside PanelLanesUsed while the lanes can still be changed; applyProgress
// moves the boxes between this and kLaneBoxesTopFixed.
constexpr int kLaneBoxesTopChangeable = 22;
// Lower while the explanation below the boxes is shown.
constexpr int kLaneBoxesTopFixed = 10;
// Top of LblConnection inside the 56-pixel-high panel. With the boxes at 10 the label fits below
// them (34 + 18 = 52); it is shown only while the lanes cannot be changed.
constexpr int kLblConnectionTop = 34;

// Creates a label owned by parent and gives it an object name, so the widget can be found and
// styled by that name.
QLabel* label(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

// A styled-panel frame owned by parent; its layout or children are added by the caller.
QFrame* panel(QWidget* parent, const char* name)
{
    auto* f = new QFrame(parent);
    f->setObjectName(name);
    f->setFrameShape(QFrame::StyledPanel);
    return f;
}

// The widget's own font, made bold at a fixed pixel size, so headings keep their size whatever
// point size the font had.
QFont headingFont(const QWidget* w, int pixelSize)
{
    QFont f = w->font();
    f.setBold(true);
    f.setPixelSize(pixelSize);
    return f;
}

// A panel headed by a label inside it; the hint shows over both.
QLabel* headedPanel(QWidget* parent, QFrame*& panelOut, const char* panelName, const char* headingName,
                    const QString& heading, const QString& hint)
{
    // The heading is only created as a child of the panel here; each caller's layout places it.
    panelOut = panel(parent, panelName);
    panelOut->setToolTip(hint);
    QLabel* l = label(panelOut, headingName, heading);
    l->setToolTip(hint);
    l->setFont(headingFont(l, 16));
    return l;
}
} // namespace

// The build helpers create the panels and their widgets; they must run before the layouts below,
// which add those pointers and would otherwise receive null.
SetupScreen::SetupScreen(const ScreenContext& context, QWidget* parent) : QWidget(parent), m_ctx(context)
{
    setObjectName("Setup");

    Label19 = label(this, "Label19", "Korvex II");
    Label20 = label(this, "Label20", "Setup");
    for (QLabel* l : {Label19, Label20}) {
        l->setFont(headingFont(l, 28));
        l->setAlignment(Qt::AlignCenter);
    }
    buildTimes();
    buildAnnounce();
    buildLanes();
    buildNames();

    HelpSetup = new QPushButton("Help", this);
    HelpSetup->setObjectName("HelpSetup");
    HelpSetup->setToolTip("Click for detailed help information..");
    cbShowHint = new QCheckBox("Show Help when mouse over selection", this);
    cbShowHint->setObjectName("cbShowHint");
    Image4 = label(this, "Image4", QString());
    Image4->setToolTip("You are a wise and careful reader.");
    // If the resource is missing, the label stays empty but keeps its minimum size, so it can
    // still receive the double-click that opens the service console.
    const QPixmap picture(":/splash.png");
    if (!picture.isNull())
        Image4->setPixmap(picture.scaled(160, 96, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    Image4->setMinimumSize(160, 96);
    // Double-clicks on the picture and on the blank lUnHide square are caught by eventFilter;
    // neither label handles mouse input itself.
    Image4->installEventFilter(this);
    // An empty label of fixed size: a double-click target that draws nothing.
    lUnHide = label(this, "lUnHide", QString());
    lUnHide->setFixedSize(24, 24);
    lUnHide->installEventFilter(this);

    auto* left = new QVBoxLayout;
    left->addWidget(Label19);
    left->addWidget(Label20);
    left->addWidget(PanelTimes);
    left->addWidget(PanelAnnounce);
    // Created and hidden in buildAnnounce; shown only while the timer holds replaced race values.
    left->addWidget(BSendRaceValues, 0, Qt::AlignLeft);
    left->addStretch(1);
    left->addWidget(lUnHide);

    auto* right = new QVBoxLayout;
    right->addWidget(RLLanes);
    right->addWidget(PanelLanesUsed);
    right->addWidget(Label23);
    right->addWidget(PanelNames, 0, Qt::AlignLeft);
    auto* helpRow = new QHBoxLayout;
    helpRow->addWidget(HelpSetup);
    helpRow->addWidget(cbShowHint, 1);
    right->addLayout(helpRow);
    right->addWidget(Image4, 0, Qt::AlignHCenter);
    // Where phones find the live results while that page is being served.
    lLiveAddress = label(this, "lLiveAddress", QString());
    lLiveAddress->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lLiveAddress->setWordWrap(true);
    lLiveAddress->hide();
    right->addWidget(lLiveAddress);
    // Its code under it, for a phone's camera.
    qrLiveAddress = new QrCodeView(this);
    qrLiveAddress->setObjectName("qrLiveAddress");
    qrLiveAddress->hide();
    right->addWidget(qrLiveAddress, 0, Qt::AlignLeft);
    right->addStretch(1);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addSpacing(24);
    layout->addLayout(right, 1);

    // The member-function form of guarded passes the signal's arguments on to the slot and
    // discards what it returns.
    connect(HelpSetup, &QPushButton::clicked, this,
            guarded(m_ctx.dialogs, this, &SetupScreen::HelpSetupClick));
    connect(cbShowHint, &QCheckBox::clicked, this,
            guarded(m_ctx.dialogs, this, &SetupScreen::cbShowHintClick));

    // Each new race state decides which lane boxes are enabled and what LblConnection says.
    connect(&m_ctx.session, &RaceSession::raceStateChanged, this,
            guarded(m_ctx.dialogs, this, &SetupScreen::applyProgress));
    connect(&m_ctx.timer, &TimerLink::timerSettingsRead, this,
            guarded(m_ctx.dialogs, this, &SetupScreen::showTimerSettings));
    // The generic form of guarded forwards the signal's bool to the lambda.
    connect(&m_ctx.timer, &TimerLink::connectedChanged, this, guarded(m_ctx.dialogs, [this](bool connected) {
        // A line lost outside a search takes the lanes out of reach at once.
        if (!connected && !m_ctx.timer.searching())
            refreshLaneBoxes();
    }));
    RaceSession& session = m_ctx.session;
    connect(&session, &RaceSession::settingsApplied, this,
            guarded(m_ctx.dialogs, this, &SetupScreen::applyRaceSettings));
    connect(&session, &RaceSession::lanesUsedChanged, this,
            guarded(m_ctx.dialogs, this, &SetupScreen::tickLanes));
    // Scheduling takes the lanes the boxes show, however they were set.
    connect(&session, &RaceSession::lanesChoiceDue, this,
            guarded(m_ctx.dialogs, this, &SetupScreen::useLaneBoxes));
    // Another race brings its own grouping names to every screen at once. A name being typed
    // belonged to the race that was closed: it must not land in the new one.
    connect(&session, &RaceSession::raceOpened, this, guarded(m_ctx.dialogs, [this] {
        // Cancelled rather than committed, so the half-typed text is dropped before
        // CategoryNameGridExit reloads the names from the new race's store.
        CategoryNameGrid->cancelEditing();
        // Reloads the grid from the newly opened race and hands its names to the session.
        CategoryNameGridExit();
        // Values the timer replaced were the closed race's; the next read compares this one's.
        m_ctx.timer.forgetReplacedValues();
    }));
}

// disconnect(this) drops every connection from the grid to this screen, so neither nameEdited nor
// exited reaches it while the widgets are being deleted.
SetupScreen::~SetupScreen()
{
    // The focus moves while the screen is taken down: nothing is to be applied then.
    CategoryNameGrid->disconnect(this);
}

// The arrows count tenths of a millisecond for the tie time (0 to 20, that is 0.0 to 2.0 mS) and
// whole seconds for the end time (0 to 60).
void SetupScreen::buildTimes()
{
    Label24 = headedPanel(this, PanelTimes, "PanelTimes", "Label24", "Time Select",
                          "Select the Tie Time and End of Race Time.");
    // One row a time: its heading, its value and the arrows, all with the row's hint.
    auto timeRow = [this](const char* headingName, const QString& heading, QLabel*& valueLabel,
                          const char* valueName, const QString& value, UpDown*& arrows,
                          const char* arrowsName, int maximum, int position, const QString& hint) {
        QLabel* h = label(PanelTimes, headingName, heading);
        h->setToolTip(hint);
        valueLabel = label(PanelTimes, valueName, value);
        valueLabel->setToolTip(hint);
        arrows = new UpDown(PanelTimes);
        arrows->setObjectName(arrowsName);
        arrows->setToolTip(hint);
        // The range bounds the arrows' position. The click handlers clamp the setting to the same
        // limits on their own.
        arrows->setRange(0, maximum);
        arrows->setPosition(position);
        return h;
    };
    // The initial text and position agree (1.0 mS at position 10, 7 S at position 7). showTieTime
    // and showEndTime replace both once settings arrive.
    Label25 = timeRow("Label25", "Tie", LTieTime, "LTieTime", "1.0 mS", UDTieTime, "UDTieTime", 20, 10,
                      "Racers finishing within this time difference are shown as\n"
                      "tied for position. The full timing precision is still stored.");
    Label26 = timeRow("Label26", "End", LEndTime, "LEndTime", "7 S", UDEndTime, "UDEndTime", 60, 7,
                      "Time to end heat if a car doesn't finish. Also the time given\n"
                      "to a DNF car. Set to 0 to cancel time out for very long races.");

    // The heading spans all three columns; each time row has its heading, value and arrows side by
    // side.
    auto* grid = new QGridLayout(PanelTimes);
    grid->addWidget(Label24, 0, 0, 1, 3, Qt::AlignHCenter);
    grid->addWidget(Label25, 1, 0);
    grid->addWidget(LTieTime, 1, 1);
    grid->addWidget(UDTieTime, 1, 2);
    grid->addWidget(Label26, 2, 0);
    grid->addWidget(LEndTime, 2, 1);
    grid->addWidget(UDEndTime, 2, 2);

    // clicked carries which arrow was pressed as UpDown::Button; the click handler turns it into a
    // step of plus or minus one.
    connect(UDTieTime, &UpDown::clicked, this, guarded(m_ctx.dialogs, this, &SetupScreen::UDTieTimeClick));
    connect(UDEndTime, &UpDown::clicked, this, guarded(m_ctx.dialogs, this, &SetupScreen::UDEndTimeClick));
}

void SetupScreen::buildAnnounce()
{
    Label21 = headedPanel(this, PanelAnnounce, "PanelAnnounce", "Label21", "Announcement Style",
                          "Select Korvex II result announcement style.");
    // m_styles is read only when the lambda runs, so the group created below exists by the first
    // call. Each button's group id is the style number it stands for.
    auto radio = [this](const char* name, const QString& text, int style) {
        auto* b = new QRadioButton(text, PanelAnnounce);
        b->setObjectName(name);
        m_styles->addButton(b, style);
        // The button itself is passed as sender, so RBAnnounceClick can read its group id.
        connect(b, &QRadioButton::clicked, this, guarded(m_ctx.dialogs, [this, b] { RBAnnounceClick(b); }));
        return b;
    };
    m_styles = new QButtonGroup(this);
    // The ids are the style numbers sent to the timer: 1 to 4 for the announcing styles and 0 for
    // none. The exclusive group keeps at most one button checked.
    RBLanesOnly = radio("RBLanesOnly", "Lanes in finish order only.", 1);
    RBLanesWinner = radio("RBLanesWinner", "Lanes and Winner Time.", 2);
    RBLanesTimes = radio("RBLanesTimes", "Lanes and all Times.", 3);
    RBLanesDiff = radio("RBLanesDiff", "Lanes and Differences.", 4);
    RBNone = radio("RBNone", "No Announcements.", 0);
    // Style 2 is checked until a race's settings or the timer's reply say otherwise.
    RBLanesWinner->setChecked(true);
    AudTest = new QPushButton("Audio Test", PanelAnnounce);
    AudTest->setObjectName("AudTest");
    AudTest->setToolTip("Play all possible words and phrases.");

    auto* v = new QVBoxLayout(PanelAnnounce);
    v->addWidget(Label21, 0, Qt::AlignHCenter);
    for (QRadioButton* b : {RBLanesOnly, RBLanesWinner, RBLanesTimes, RBLanesDiff, RBNone})
        v->addWidget(b);
    v->addWidget(AudTest, 0, Qt::AlignHCenter);

    connect(AudTest, &QPushButton::clicked, this, guarded(m_ctx.dialogs, this, &SetupScreen::AudTestClick));

    // Parented to the screen rather than the panel, so the left column can place it below the
    // announcement panel.
    BSendRaceValues = new QPushButton("Send Race Settings to Timer", this);
    BSendRaceValues->setObjectName("BSendRaceValues");
    BSendRaceValues->hide();
    connect(BSendRaceValues, &QPushButton::clicked, this,
            guarded(m_ctx.dialogs, this, &SetupScreen::BSendRaceValuesClick));
    // An empty change list keeps the previous tooltip. Visibility follows replacedRaceValues() at
    // the moment of the signal, not whether the list is empty.
    connect(&m_ctx.timer, &TimerLink::raceValuesReplaced, this, [this](const QStringList& changes) {
        if (!changes.isEmpty())
            BSendRaceValues->setToolTip("The timer's settings replaced the race's:\n" + changes.join('\n') +
                                        "\nClick to send the race's settings to the timer.");
        BSendRaceValues->setVisible(m_ctx.timer.replacedRaceValues().has_value());
    });
}

// Puts the race's own tie time, end time and style, which the timer kept as replaced values, back
// into the settings and shows them. It then sends all three to the timer, recalculates places for
// the restored tie window, stores the settings, and forgets the copy last.
void SetupScreen::BSendRaceValuesClick()
{
    const std::optional<TimerValues> race = m_ctx.timer.replacedRaceValues();
    // No replaced values are held, so there is nothing to restore or send.
    if (!race)
        return;
    RaceSettings& s = m_ctx.session.settings();
    s.TieTime = race->TieTime;
    s.EndTime = race->EndTime;
    s.AnnounceStyle = race->AnnounceStyle;
    showTieTime();
    showEndTime();
    checkStyleButton(s.AnnounceStyle);
    m_ctx.timer.sendTieTime(s.TieTime);
    m_ctx.timer.sendEndTime(s.EndTime);
    m_ctx.timer.sendAnnounceStyle(s.AnnounceStyle);
    // Places depend on the tie window; only an open store has results to rank.
    if (m_ctx.session.store().isOpen())
        Standings::CalcPlaces(m_ctx.session.store(), s.TieTime);
    storeSettings();
    // Forgotten only after the values have gone out, so a failure in the steps above keeps the
    // copy and the button.
    m_ctx.timer.forgetReplacedValues();
}

// The boxes are positioned by hand, not by a layout, so applyProgress can move them up and down.
// Box k sits at x = 12 + 46k; for example, lane 6 is at 242, inside the 300-pixel panel.
void SetupScreen::buildLanes()
{
    const QString lanesHint = "Selection disabled when racing has started\nor if Korvex II is not connected.";
    RLLanes = label(this, "RLLanes", "Lanes Used");
    RLLanes->setToolTip(lanesHint);
    RLLanes->setFont(headingFont(RLLanes, 16));
    PanelLanesUsed = panel(this, "PanelLanesUsed");
    PanelLanesUsed->setToolTip(lanesHint);
    PanelLanesUsed->setFixedSize(300, 56);
    // Presses on the panel itself reach PanelLanesUsedClick through eventFilter, as well as clicks
    // on the boxes.
    PanelLanesUsed->installEventFilter(this);
    for (int k = 0; k < 6; ++k) {
        auto* box = new QCheckBox(QString::number(k + 1), PanelLanesUsed);
        box->setObjectName(QString("XLane%1").arg(k + 1));
        box->setChecked(true);
        box->setFocusPolicy(Qt::ClickFocus); // not a tab stop
        box->move(12 + 46 * k, kLaneBoxesTopChangeable);
        box->adjustSize();
        // clicked fires only for the operator's clicks, not for setChecked from tickLanes or
        // applyRaceSettings, so ticking by code never re-derives the lanes here.
        connect(box, &QCheckBox::clicked, this,
                guarded(m_ctx.dialogs, this, &SetupScreen::PanelLanesUsedClick));
        // XLane[k] is the box for lane k + 1.
        XLane[k] = box;
    }
    // Shares the lower part of the panel with the boxes; hidden while they can be changed.
    LblConnection = label(PanelLanesUsed, "LblConnection", QString());
    LblConnection->setGeometry(12, kLblConnectionTop, 280, 18);
    LblConnection->hide();
}

void SetupScreen::buildNames()
{
    const QString namesHint = "Click on any name to change it to your Team's names.\nThis change appears on "
                              "all screens and reports.\n"
                              "8 character limit due to available printing space.\nThe first Team's names "
                              "appear on the Race Screen.";
    Label23 = label(this, "Label23", "Team Names");
    Label23->setToolTip(namesHint);
    Label23->setFont(headingFont(Label23, 16));
    PanelNames = panel(this, "PanelNames");
    PanelNames->setToolTip(namesHint);
    PanelNames->setFixedWidth(300); // eight characters need no more
    PanelNames->setAutoFillBackground(true);
    QPalette pal = PanelNames->palette();
    pal.setColor(QPalette::Window, Qt::yellow);
    PanelNames->setPalette(pal);
    // The leading :: names the class, because the member of the same name hides it inside
    // SetupScreen.
    CategoryNameGrid = new ::CategoryNameGrid(PanelNames);
    auto* v = new QVBoxLayout(PanelNames);
    v->addWidget(CategoryNameGrid);

    // The row arrives counted from 1 (the grid emits item row + 1) and is passed to setName as it
    // is.
    connect(CategoryNameGrid, &::CategoryNameGrid::nameEdited, this,
            guarded(m_ctx.dialogs, [this](int row, const QString& name) {
                // Typing edits the row at once; the other screens take it up when the grid is left.
                m_ctx.session.store().group().setName(row, name);
            }));
    // Leaving the grid for another control commits the names and hands them to the session.
    connect(CategoryNameGrid, &::CategoryNameGrid::exited, this,
            guarded(m_ctx.dialogs, this, &SetupScreen::CategoryNameGridExit));
}

// If the filtering throws, guardSlot shows the error and filtered stays false, so the event goes
// on to its target.
bool SetupScreen::eventFilter(QObject* watched, QEvent* event)
{
    bool filtered = false;
    guardSlot(m_ctx.dialogs, [&] { filtered = filterEvent(watched, event); });
    return filtered;
}

bool SetupScreen::filterEvent(QObject* watched, QEvent* event)
{
    // A double-click on either watched label is consumed after its action runs.
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == lUnHide) {
            lUnHideDblClick();
            return true;
        }
        if (watched == Image4) {
            Image4DblClick();
            return true;
        }
    }
    // A press on the lane panel is acted on but not consumed, so it still reaches the panel.
    if (watched == PanelLanesUsed && event->type() == QEvent::MouseButtonPress)
        PanelLanesUsedClick();
    return QWidget::eventFilter(watched, event);
}

// Searches for the timer with m_inSetupShow set, so a settings read during the search skips
// showTimerSettings' own lane refresh; the caption recount that follows covers it. The scope guard
// clears the flag even if CheckForSerial throws.
void SetupScreen::SetupShow()
{
    CategoryNameGrid->hideScrollBars();
    {
        m_inSetupShow = true;
        auto done = qScopeGuard([this] { m_inSetupShow = false; });
        m_ctx.timer.CheckForSerial();
    }
    // Recounts where the race stands and shows it everywhere, which also gives applyProgress a
    // fresh race state.
    m_ctx.shell.CaptionCalculate();
    CategoryNameGridExit();
    // Keeps the grid below the panel's other children in stacking order.
    CategoryNameGrid->lower();
    PanelNames->repaint();
}

// Only warns; the value stays. An end time of 0 (no time-out) also warns, since 0 is below 4.
void SetupScreen::SetupExit()
{
    if (m_ctx.session.settings().EndTime < 4)
        m_ctx.dialogs.notice(kEndTimeWarning);
}

// Fills exactly kRows cells: missing table rows give empty names and rows beyond kRows are
// ignored. For example, two stored rows leave the third cell empty.
void SetupScreen::loadGroupingNames()
{
    if (!m_ctx.session.store().isOpen())
        return;
    const QList<GroupRow> rows = m_ctx.session.store().group().rows();
    QStringList names;
    for (int k = 0; k < ::CategoryNameGrid::kRows; ++k)
        names << (k < rows.size() ? rows[k].G_NAME : QString());
    CategoryNameGrid->setNames(names);
}

// Commits an open editor, which writes the group table through nameEdited. It then reloads the
// grid from that table so it shows what was stored, moves back to the first name, hands the names
// to the session and flushes the tables. Without an open store nothing happens.
void SetupScreen::CategoryNameGridExit()
{
    if (!m_ctx.session.store().isOpen())
        return;
    CategoryNameGrid->commitEditing();
    loadGroupingNames();
    CategoryNameGrid->setCurrentCell(0, 0);
    m_ctx.session.setCategoryNames(CategoryNameGrid->names());
    m_ctx.session.store().FlushAllTables();
}

void SetupScreen::cbShowHintClick()
{
    // The setting is taken from the box and applied program-wide by the shell before it is stored.
    m_ctx.session.settings().showHints = cbShowHint->isChecked();
    m_ctx.shell.applyHints();
    storeSettings();
}

// Opens the service console on the connected timer's port, or with 0 when none is connected. The
// main window is its parent, and a new console opens on each double-click.
void SetupScreen::Image4DblClick()
{
    auto* console =
        new ServiceConsole(m_ctx.timer.TimerConnected() ? m_ctx.timer.portNumber() : 0, m_ctx.shell.window());
    console->show();
}

void SetupScreen::HelpSetupClick()
{
    m_ctx.dialogs.noticePlain("Announcement Style sets the type of message made\n"
                              "  by Korvex II. It and the other selections below\n"
                              "  (except Lanes Used) may be changed at any time.\n\n"
                              "Click on any Team name to change it to a\n"
                              "  name that makes sense for your organization. The\n"
                              "  new name will appear on all screens and reports.\n\n"
                              "Tie Time affects only announcements and ranking.\n"
                              "  All times are maintained to full precision.\n\n"
                              "End Time avoids waiting for a car that jumped the\n"
                              "  track. Cars that don't finish are given this time.\n\n"
                              "Lanes Used allows a bad lane to be disabled. It\n"
                              "  must be selected before racing begins.");
}

// Without an open store, a change stays in the session's settings only.
void SetupScreen::storeSettings()
{
    // Stored at once, so a change survives even an abrupt end of the program.
    if (m_ctx.session.store().isOpen())
        m_ctx.session.StoreUserSettings();
}

// The tie time is kept in milliseconds with one decimal. For example, 1.3 shows as "1.3 mS" with
// the system's decimal separator and sets the arrows to 13.
void SetupScreen::showTieTime()
{
    const double tie = m_ctx.session.settings().TieTime;
    LTieTime->setText(QLocale::system().toString(tie, 'f', 1) + " mS");
    UDTieTime->setPosition(static_cast<int>(std::lround(tie * 10)));
}

void SetupScreen::showEndTime()
{
    const int end = m_ctx.session.settings().EndTime;
    LEndTime->setText(QString::number(end) + " S");
    UDEndTime->setPosition(end);
}

// Example: at 2.0 the up arrow gives 21 tenths, which is clamped to 20, so 2.0 stays. At 0.0 the
// down arrow clamps −1 to 0.
void SetupScreen::UDTieTimeClick(UpDown::Button button)
{
    RaceSettings& s = m_ctx.session.settings();
    // Counted in tenths so that ten steps from 1.0 land on 2.0 exactly.
    const long tenths = std::lround(s.TieTime * 10) + (button == UpDown::Button::Up ? 1 : -1);
    // 0L and 20L match lround's long type; std::clamp needs all three arguments of one type.
    s.TieTime = std::clamp(tenths, 0L, 20L) / 10.0;
    showTieTime();
    m_ctx.timer.sendTieTime(s.TieTime);
    m_ctx.timer.forgetReplacedValues(); // the operator has chosen: nothing to send back
    // Ties in the places depend on the tie window.
    if (m_ctx.session.store().isOpen())
        Standings::CalcPlaces(m_ctx.session.store(), s.TieTime);
    storeSettings();
}

// Steps by one second within 0 to 60. Unlike the tie time, no places are recalculated here.
void SetupScreen::UDEndTimeClick(UpDown::Button button)
{
    RaceSettings& s = m_ctx.session.settings();
    s.EndTime = std::clamp(s.EndTime + (button == UpDown::Button::Up ? 1 : -1), 0, 60);
    showEndTime();
    m_ctx.timer.sendEndTime(s.EndTime);
    m_ctx.timer.forgetReplacedValues();
    storeSettings();
}

// With a button of m_styles as sender, the style becomes that button's group id, replaced values
// are forgotten and the settings are stored. With nullptr or an object outside the group, the
// setting is left alone. In both cases the style in effect is sent to the timer.
void SetupScreen::RBAnnounceClick(QObject* sender)
{
    RaceSettings& s = m_ctx.session.settings();
    if (auto* b = qobject_cast<QAbstractButton*>(sender); b && m_styles->id(b) >= 0) {
        s.AnnounceStyle = m_styles->id(b);
        m_ctx.timer.forgetReplacedValues();
        storeSettings();
    }
    m_ctx.timer.sendAnnounceStyle(s.AnnounceStyle);
}

// A style with a button checks that button. Any other number, for example 7, leaves every button
// unchecked.
void SetupScreen::checkStyleButton(int style)
{
    if (QAbstractButton* b = m_styles->button(style)) {
        b->setChecked(true);
        return;
    }
    // A style the buttons do not offer: none is checked.
    m_styles->setExclusive(false);
    for (QAbstractButton* b : m_styles->buttons())
        b->setChecked(false);
    m_styles->setExclusive(true);
}

void SetupScreen::AudTestClick()
{
    m_ctx.timer.sendAudioTest();
}

// isEnabledTo the main window ignores that window's own enabled state; only the box and its
// parents inside the window count.
bool SetupScreen::laneBoxEnabled(int k) const
{
    // The box's own state: the whole window is disabled while heats are scheduled.
    return XLane[k]->isEnabledTo(m_ctx.shell.window());
}

// Example: lanes 1 to 4 enabled and lanes 2 and 3 ticked give 0b0110 = 6 with tickedOnly, and
// 0b1111 = 15 without it.
int SetupScreen::laneBoxMask(bool tickedOnly) const
{
    int mask = 0;
    for (int k = 0; k < 6; ++k)
        if (laneBoxEnabled(k) && (!tickedOnly || XLane[k]->isChecked()))
            mask |= 1 << k;
    return mask;
}

// The session chooses from the ticked and the usable masks. When the choice is flagged noneTicked,
// the boxes are ticked again to show the lanes actually used, and the operator is told only while
// a timer is connected.
bool SetupScreen::useLaneBoxes(bool timerConnected)
{
    const auto choice = RaceSession::chooseLanes(laneBoxMask(true), laneBoxMask(false));
    if (!choice)
        return false;
    if (choice->noneTicked && timerConnected)
        m_ctx.dialogs.notice(kNoLanesText);
    m_ctx.session.useLanes(choice->mask);
    if (choice->noneTicked)
        tickLanes(choice->mask);
    return true;
}

// m_inLanesClick refuses a nested call while one is running. The rollback restores the flag on
// return and on an exception.
void SetupScreen::deriveLanesUsed()
{
    if (m_inLanesClick)
        return;
    QScopedValueRollback<bool> inClick(m_inLanesClick, true);
    useLaneBoxes(m_ctx.timer.TimerConnected());
}

// The code view is shown only when it produced a code from the address, so an empty address hides
// it.
void SetupScreen::showLiveAddress(const QString& text, const QString& address)
{
    lLiveAddress->setText(text);
    lLiveAddress->setVisible(!text.isEmpty());
    qrLiveAddress->setText(address);
    qrLiveAddress->setVisible(!qrLiveAddress->code().isEmpty());
}

// setChecked does not emit clicked, so showing the mask never triggers PanelLanesUsedClick.
void SetupScreen::tickLanes(int mask)
{
    // The boxes show the lanes in use, also once racing has begun and they cannot be changed.
    for (int k = 0; k < 6; ++k)
        XLane[k]->setChecked(mask & (1 << k));
}

// The boxes are read only while box 1 is enabled to the window; otherwise a click or a press on
// the panel changes nothing and stores nothing.
void SetupScreen::PanelLanesUsedClick()
{
    if (!laneBoxEnabled(0))
        return;
    deriveLanesUsed();
    storeSettings();
}

// Toggles the Hidden page. Showing it also sends the timer its reset line; hiding it does not.
void SetupScreen::lUnHideDblClick()
{
    const bool shown = !m_ctx.shell.isPageShown(Page::Hidden);
    m_ctx.shell.setPageShown(Page::Hidden, shown);
    // The timer goes back to its defaults; the program's own values stay as they are.
    if (shown)
        m_ctx.timer.sendResetLine();
}

// A box is enabled only when the race still allows lane changes and the timer reports that lane.
// For example, a timerLaneMask of 0b001111 enables lanes 1 to 4. When the lanes are fixed, the
// boxes move up to 10 to make room for LblConnection.
void SetupScreen::applyProgress(const RaceState& state)
{
    for (int k = 0; k < 6; ++k) {
        XLane[k]->setEnabled(state.lanesChangeable && ((state.timerLaneMask >> k) & 1));
        XLane[k]->move(XLane[k]->x(), state.lanesChangeable ? kLaneBoxesTopChangeable : kLaneBoxesTopFixed);
    }
    LblConnection->setVisible(!state.lanesChangeable);
    // Fixed lanes with a timer connected mean racing has begun; without a timer they mean the
    // timer was not found.
    LblConnection->setText(state.lanesChangeable  ? QString()
                           : state.timerConnected ? "Can't be changed once racing begins."
                                                  : "Korvex II connection not found.");
}

// The timer's lane mask enables the boxes here whatever the race progress is; refreshLaneBoxes
// then applies the progress on top, except during SetupShow's search.
void SetupScreen::showTimerSettings()
{
    showTieTime();
    showEndTime();
    const int timerMask = m_ctx.timer.settings().TimerLaneMask;
    for (int k = 0; k < 6; ++k)
        XLane[k]->setEnabled(timerMask & (1 << k));
    // The style comes from the session's settings, not from the timer's reply.
    checkStyleButton(m_ctx.session.settings().AnnounceStyle);
    // A reconnection found the timer from some other screen's command: nothing recounts after
    // it, and a race under way must not get its lanes back.
    if (!m_inSetupShow)
        refreshLaneBoxes();
}

// Gathers the timer's connection, lane mask and caption prefix for the session, and applies the
// race state it computes from them. Without an open race nothing changes.
void SetupScreen::refreshLaneBoxes()
{
    if (!m_ctx.session.store().isOpen())
        return;
    TimerLaneFacts facts;
    facts.TimerConnected = m_ctx.timer.TimerConnected();
    facts.TimerLaneMask = m_ctx.timer.settings().TimerLaneMask;
    facts.CaptionPrefix = m_ctx.timer.CaptionPrefix();
    // A copy: a heat being processed keeps its own count of the cars still to run.
    applyProgress(m_ctx.session.probeState(facts));
}

// RBAnnounceClick(nullptr) only sends the stored style to the timer again. Ticking the boxes with
// setChecked fires no clicked, so deriveLanesUsed is called directly to turn them into the lanes
// in use.
void SetupScreen::applyRaceSettings(int laneBits)
{
    const RaceSettings& s = m_ctx.session.settings();
    RBAnnounceClick(nullptr);
    checkStyleButton(s.AnnounceStyle);
    showTieTime();
    showEndTime();
    for (int k = 0; k < 6; ++k)
        XLane[k]->setChecked(laneBits & (1 << k));
    deriveLanesUsed();
    cbShowHint->setChecked(s.showHints);
}
