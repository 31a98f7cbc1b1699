/*
 * The racer entry page: it edits one racer at a time, the racer that m_browser holds as current in
 * the session's race store. showRecord fills the fields while m_showing is set, so the event
 * filter ignores those changes, and it records in m_fieldsOf which racer the fields came from.
 * postFields writes only to that racer. The event filter sends focus-out, key and mouse events to
 * the handlers through guardSlot. The handlers store what is typed first, and only then renumber,
 * move, add, delete or recalculate. pageChanged runs EntriesEnter, which makes sure there is a
 * current racer (car 1 in an empty race), or leave, which stores the fields and hands over to
 * RacerEntryOps::leaveEntries; shutDown removes the filters and the session connections.
 */
#include "EntriesScreen.h"

#include "ScreenContext.h"
#include "Shell.h"
#include "SlotGuard.h"
#include "core/Dialogs.h"
#include "operations/RaceRecalculation.h"
#include "operations/RaceSession.h"
#include "operations/RacerEntryOps.h"
#include "standings/Standings.h"
#include "widgets/GroupComboBox.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace {
// Makes a child label with an object name and a tooltip; with no hint the tooltip is empty.
QLabel* label(QWidget* parent, const char* name, const QString& text, const QString& hint = {})
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setToolTip(hint);
    return l;
}

// Makes a child line edit with an object name, a length limit and a tooltip.
QLineEdit* edit(QWidget* parent, const char* name, int maxLength, const QString& hint = {})
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMaxLength(maxLength);
    e->setToolTip(hint);
    return e;
}

// The usual limit of the car number field; showRecord raises it for a stored number with more
// digits.
constexpr int kCarNumberLength = 5;

const QString kCarNumberHint =
    "New record auto-numbers from last record. \nChanging a car number will go to that record if it \n"
    "exists or change the current car number if it does not.";
const QString kFirstNameHint =
    "The racer's first name.\n\".\" (a period) before the first name runs, can win a \n"
    "heat but will not appear in any speed listing report.\nUseful for an illegal car not the fault of the "
    "racer.";
const QString kMiscHint = "Used for Car Name or Sponsor\nDownArrow for quick new Racer.";
const QString kGroup1Hint =
    "For easy autofill typing pick Team Names with a\nunique first letter e.g. 1Web,2Web not Web1,Web2.";

// A name without the blanks around it, which a click past the new racer's placeholder blank
// would otherwise put in front. A field left blank keeps what the racer has, placeholder and all.
QString typedName(QLineEdit* field, const QString& stored)
{
    // Example: the field holds "  Ann " and the stored name is "Ann". The trimmed name "Ann" is
    // returned; the field is only rewritten to "Ann" once it no longer has the focus.
    const QString name = field->text().trimmed();
    if (name.isEmpty() && stored.trimmed().isEmpty())
        return stored;
    // Once the operator has left the field it shows what is stored.
    if (name != field->text() && !field->hasFocus())
        field->setText(name);
    return name;
}

// Takes the font by value and returns a bold copy of it.
QFont bold(QFont f)
{
    f.setBold(true);
    return f;
}
} // namespace

// m_browser reads the same store the session holds. Every signal below is wrapped by guarded with
// the screen's dialogs, like the widget connections in buildControls.
EntriesScreen::EntriesScreen(const ScreenContext& context, QWidget* parent)
    : QWidget(parent), m_ctx(context), m_browser(context.session.store())
{
    setObjectName("Entries");
    buildControls();

    connect(&m_ctx.recalc, &RaceRecalculation::teamNamesRebuilt, this,
            guarded(m_ctx.dialogs, this, &EntriesScreen::applyTeamNames));
    connect(&m_ctx.session, &RaceSession::categoryNamesChanged, this,
            guarded(m_ctx.dialogs, this, &EntriesScreen::setGroupingNames));
    // Another race: nothing of the old one may be written into the new one.
    connect(&m_ctx.session, &RaceSession::raceOpened, this,
            guarded(m_ctx.dialogs, [this] { m_browser.clear(); }));
    connect(&m_ctx.session, &RaceSession::entryCountsChanged, this,
            guarded(m_ctx.dialogs, this, &EntriesScreen::showCounts));
    // The session's names replace the GroupA/GroupB/GroupC defaults only when at least one of them
    // has text.
    const QStringList names = m_ctx.session.categoryNames();
    if (!names.join(QString()).isEmpty())
        setGroupingNames(names);
}

// Builds every widget and layout, the tab chain, the event filters and the connections. It ends
// with ShowRunningState, so the unchecked running box reads "No".
void EntriesScreen::buildControls()
{
    Label15 = label(this, "Label15", "Korvex II");
    Label12 = label(this, "Label12", "Racer Entry");
    // Both headings use the default label font, 8 points larger and bold.
    QFont heading = Label15->font();
    heading.setPointSize(heading.pointSize() + 8);
    heading.setBold(true);
    Label15->setFont(heading);
    Label12->setFont(heading);

    Label1 = label(this, "Label1", "*Car #", kCarNumberHint);
    Label1->setFont(bold(Label1->font()));
    EditCAR_NUM = edit(this, "EditCAR_NUM", kCarNumberLength, kCarNumberHint);
    Label2 = label(this, "Label2", "*First Name", kFirstNameHint);
    Label2->setFont(bold(Label2->font()));
    EditFIRST = edit(this, "EditFIRST", 15, kFirstNameHint);
    Label3 = label(this, "Label3", "Last Name", "The racer's last name");
    EditLAST = edit(this, "EditLAST", 15, "The racer's last name");
    LabelGroup1 = label(this, "LabelGroup1", "GroupA", kGroup1Hint);
    LabelGroup2 = label(this, "LabelGroup2", "GroupB", kGroup1Hint);
    LabelGroup3 = label(this, "LabelGroup3", "GroupC", kGroup1Hint);
    ComboGroup1 = new GroupComboBox(this);
    ComboGroup1->setObjectName("ComboGroup1");
    ComboGroup1->setToolTip(kGroup1Hint);
    ComboGroup2 = new GroupComboBox(this);
    ComboGroup2->setObjectName("ComboGroup2");
    ComboGroup2->setToolTip("Down Arrow in any Group for quick new Racer.");
    ComboGroup3 = new GroupComboBox(this);
    ComboGroup3->setObjectName("ComboGroup3");
    ComboGroup3->setToolTip("Change Team names in Setup Screen.");
    Label11 = label(this, "Label11", "Miscellaneous", kMiscHint);
    EditMISC = edit(this, "EditMISC", 35, kMiscHint);
    LRunSel = label(this, "LRunSel", "*Running", "Double click \"Running\" for set ALL dialog.");
    LRunSel->setFont(bold(LRunSel->font()));
    CBRunning = new QCheckBox("No", this);
    CBRunning->setObjectName("CBRunning");
    Label27 = label(this, "Label27", "Add", "Add a new Racer.");
    // A navigator with only the Insert button; the second list holds one tooltip for each button.
    DBNavigatorAdd = new RecordNavigator({RecordNavigator::Button::Insert}, {"Add a new Racer.   "}, this);
    DBNavigatorAdd->setObjectName("DBNavigatorAdd");
    DBNavigatorAdd->setToolTip("Add a new Racer.   ");
    Label5 = label(this, "Label5", "First       Prev       Next       Last      Delete",
                   "Browse through the racer records.");
    DBNavigator = new RecordNavigator(
        {RecordNavigator::Button::First, RecordNavigator::Button::Prior, RecordNavigator::Button::Next,
         RecordNavigator::Button::Last, RecordNavigator::Button::Delete},
        {"   First record   ", "   Previous record   ", "   Next record - Hold to scroll  ",
         "   Last record   ", "   Delete record   "},
        this);
    DBNavigator->setObjectName("DBNavigator");
    DBNavigator->setToolTip("Browse through the racer records.");
    lEntries = label(this, "lEntries", "Entries 0",
                     "Shows the total number of entries,\nmay not include this record if just being added.");
    LRunVal =
        label(this, "LRunVal", "Running 0",
              "Shows the total number of entries Running,\nmay not include this record if just being added.");
    Label9 = label(this, "Label9", "* required field for Entry to race.",
                   "You must have a Car #, First Name and Running.");
    Label7 =
        label(this, "Label7", "Entry Display Order", "Sets the order that entries appear on this screen.");
    rbCar = new QRadioButton("Car#", this);
    rbCar->setObjectName("rbCar");
    rbCar->setToolTip("From lowest car number to highest car number.");
    // Car order is checked at first; EntriesEnter sets both buttons again from the browser's
    // order.
    rbCar->setChecked(true);
    rbName = new QRadioButton("Last Name", this);
    rbName->setObjectName("rbName");
    rbName->setToolTip("Alphabetically by last name, then first name.");
    // The group makes the two order buttons exclusive.
    auto* order = new QButtonGroup(this);
    order->addButton(rbCar);
    order->addButton(rbName);
    HelpEntry = new QPushButton("Help", this);
    HelpEntry->setObjectName("HelpEntry");
    HelpEntry->setToolTip("Click for detailed help information..");
    // With no focus policy, a click on Help does not take the focus from the field being edited,
    // so that field is not left.
    HelpEntry->setFocusPolicy(Qt::NoFocus);
    Image1 =
        label(this, "Image1", QString(), "Be sure you test each car on the track before the race begins.");
    // When the picture cannot be loaded, the label stays empty and keeps only its tooltip.
    const QPixmap picture(":/splash.png");
    if (!picture.isNull())
        Image1->setPixmap(picture.scaled(160, 100, Qt::KeepAspectRatio, Qt::SmoothTransformation));

    auto* grid = new QGridLayout;
    int row = 0;
    // Each field takes one row: its label right-aligned in column 0 and its widget in column 1.
    // Column 2 takes the spare width, so the fields keep their own widths.
    auto addField = [&](QLabel* l, QWidget* w) {
        grid->addWidget(l, row, 0, Qt::AlignRight);
        grid->addWidget(w, row, 1);
        ++row;
    };
    addField(Label1, EditCAR_NUM);
    addField(Label2, EditFIRST);
    addField(Label3, EditLAST);
    addField(LabelGroup1, ComboGroup1);
    addField(LabelGroup2, ComboGroup2);
    addField(LabelGroup3, ComboGroup3);
    addField(Label11, EditMISC);
    addField(LRunSel, CBRunning);
    grid->setColumnStretch(2, 1);
    EditCAR_NUM->setMaximumWidth(90);
    for (GroupComboBox* c : {ComboGroup1, ComboGroup2, ComboGroup3})
        c->setMinimumWidth(120);
    EditMISC->setMinimumWidth(320);

    auto* nav = new QGridLayout;
    nav->addWidget(Label27, 0, 0);
    nav->addWidget(Label5, 0, 1);
    nav->addWidget(DBNavigatorAdd, 1, 0);
    nav->addWidget(DBNavigator, 1, 1);
    nav->setColumnStretch(2, 1);

    auto* counters = new QHBoxLayout;
    counters->addWidget(lEntries);
    counters->addSpacing(40);
    counters->addWidget(LRunVal);
    counters->addStretch();

    auto* side = new QVBoxLayout;
    side->addWidget(Image1);
    side->addSpacing(20);
    side->addWidget(Label7);
    side->addWidget(rbCar);
    side->addWidget(rbName);
    side->addSpacing(20);
    side->addWidget(HelpEntry);
    side->addStretch();

    auto* left = new QVBoxLayout;
    auto* headings = new QHBoxLayout;
    headings->addWidget(Label15);
    headings->addSpacing(30);
    headings->addWidget(Label12);
    headings->addStretch();
    left->addLayout(headings);
    left->addLayout(grid);
    left->addSpacing(10);
    left->addLayout(nav);
    left->addSpacing(10);
    left->addLayout(counters);
    left->addWidget(Label9);
    left->addStretch();

    auto* outer = new QHBoxLayout(this);
    outer->addLayout(left, 1);
    outer->addLayout(side);

    // Tab order, which Enter follows too.
    const QList<QWidget*> chain{EditCAR_NUM, EditFIRST, EditLAST,       ComboGroup1, ComboGroup2, ComboGroup3,
                                EditMISC,    CBRunning, DBNavigatorAdd, DBNavigator, rbCar,       rbName};
    // Chains each widget to the next one. Twelve widgets give eleven links, from the car number
    // field to the name order button.
    for (int i = 0; i + 1 < chain.size(); ++i)
        QWidget::setTabOrder(chain[i], chain[i + 1]);

    // The fields get the filter for their focus and key events. LRunSel and LRunVal get it for the
    // clicks and double-clicks that filterEvent turns into running changes.
    for (QWidget* w :
         {static_cast<QWidget*>(EditCAR_NUM), static_cast<QWidget*>(EditFIRST),
          static_cast<QWidget*>(EditLAST), static_cast<QWidget*>(EditMISC),
          static_cast<QWidget*>(ComboGroup1), static_cast<QWidget*>(ComboGroup2),
          static_cast<QWidget*>(ComboGroup3), static_cast<QWidget*>(CBRunning), static_cast<QWidget*>(rbCar),
          static_cast<QWidget*>(rbName), static_cast<QWidget*>(LRunSel), static_cast<QWidget*>(LRunVal)})
        w->installEventFilter(this);

    // Each handler runs inside guarded with the dialogs, as in the constructor.
    connect(CBRunning, &QCheckBox::clicked, this,
            guarded(m_ctx.dialogs, this, &EntriesScreen::CBRunningClick));
    connect(rbCar, &QRadioButton::clicked, this, guarded(m_ctx.dialogs, this, &EntriesScreen::rbCarClick));
    connect(rbName, &QRadioButton::clicked, this, guarded(m_ctx.dialogs, this, &EntriesScreen::rbNameClick));
    connect(HelpEntry, &QPushButton::clicked, this,
            guarded(m_ctx.dialogs, this, &EntriesScreen::HelpEntriesClick));
    // Both navigators run DBNavigatorBeforeAction before they act, so the typed fields, the car
    // number and the first name are settled before the current racer changes.
    connect(DBNavigatorAdd, &RecordNavigator::beforeAction, this,
            guarded(m_ctx.dialogs, this, &EntriesScreen::DBNavigatorBeforeAction));
    connect(DBNavigatorAdd, &RecordNavigator::clicked, this,
            guarded(m_ctx.dialogs, this, &EntriesScreen::DBNavigatorAddClick));
    connect(DBNavigator, &RecordNavigator::beforeAction, this,
            guarded(m_ctx.dialogs, this, &EntriesScreen::DBNavigatorBeforeAction));
    connect(DBNavigator, &RecordNavigator::clicked, this,
            guarded(m_ctx.dialogs, this, &EntriesScreen::DBNavigatorAction));
    ShowRunningState();
}

// The session's store; callers check storeOpen first.
RaceStore& EntriesScreen::store()
{
    return m_ctx.session.store();
}

bool EntriesScreen::storeOpen()
{
    // False once shutDown has run, even while the store itself is still open.
    return !m_shutDown && m_ctx.session.store().isOpen();
}

GroupComboBox* EntriesScreen::combo(int k) const
{
    // 1 and 2 pick the first two boxes; any other k picks the third.
    return k == 1 ? ComboGroup1 : k == 2 ? ComboGroup2 : ComboGroup3;
}

void EntriesScreen::shutDown()
{
    // std::exchange makes a second call do nothing.
    if (std::exchange(m_shutDown, true))
        return;
    // Removes the filter from every child, which also covers each widget buildControls gave it to.
    for (QObject* control : children())
        control->removeEventFilter(this);
    disconnect(&m_ctx.session, nullptr, this, nullptr);
    disconnect(&m_ctx.recalc, nullptr, this, nullptr);
}

// The screen is entered each time Entries is reported as the page. It is left only on the change
// from shown to not shown, with the fields counted as live.
void EntriesScreen::pageChanged(Page page)
{
    if (m_shutDown)
        return;
    const bool wasShown = m_shown;
    m_shown = page == Page::Entries;
    if (m_shown)
        EntriesEnter();
    else if (wasShown)
        leave(true);
}

void EntriesScreen::setGroupingNames(const QStringList& names)
{
    // value() gives an empty label for a name the list does not have.
    LabelGroup1->setText(names.value(0));
    LabelGroup2->setText(names.value(1));
    LabelGroup3->setText(names.value(2));
}

// Fills the three team lists and then shows the current racer again.
void EntriesScreen::applyTeamNames(const TeamNameLists& lists)
{
    {
        // With m_showing set, the event filter ignores anything the refilled lists cause.
        const QScopedValueRollback showing(m_showing, true);
        for (int k = 1; k <= 3; ++k)
            combo(k)->setTeams(lists[k - 1]);
    }
    // A recalculation names the first car as current; while the screen is in use the racer
    // shown stays the one new racers are numbered from.
    if (m_shown && m_browser.currentRow())
        syncCurrentCarNumber();
    // Redrawn in every case, so the group boxes show the racer's values against the new lists.
    showRecord();
}

void EntriesScreen::showRecord()
{
    // A failed read must not leave the screen deaf to the operator's edits.
    const QScopedValueRollback showing(m_showing, true);
    // Cleared before the read: if the read fails, the fields belong to no racer, and postFields
    // will not write them anywhere.
    m_fieldsOf = 0;
    // With the store closed or no current racer, every field is emptied.
    const std::optional<RacerRow> row = storeOpen() ? m_browser.currentRow() : std::nullopt;
    if (row) {
        // A racer with no car number shows an empty field.
        const QString car = row->CAR_NUM ? QString::number(*row->CAR_NUM) : QString();
        // A longer number (an import may bring one) is shown whole: a cut one would be taken
        // for a change of number when the field is left.
        EditCAR_NUM->setMaxLength(std::max<int>(kCarNumberLength, car.size()));
        EditCAR_NUM->setText(car);
        EditFIRST->setText(row->FIRST);
        EditLAST->setText(row->LAST);
        for (int k = 1; k <= 3; ++k)
            combo(k)->showValue(row->group(k));
        EditMISC->setText(row->MISC);
        CBRunning->setChecked(row->RUNNING);
        // The stored name's leading period, against which EditFIRSTExit detects a change.
        m_firstHadPeriod = row->FIRST.startsWith('.');
        // The fields now belong to this record; postFields checks this before it writes.
        m_fieldsOf = row->RecordID;
    } else {
        for (QLineEdit* e : {EditCAR_NUM, EditFIRST, EditLAST, EditMISC})
            e->clear();
        for (int k = 1; k <= 3; ++k)
            combo(k)->showValue(QString());
        CBRunning->setChecked(false);
        m_firstHadPeriod = false;
    }
    // When a line edit of this screen has the focus, all of its text is selected, so typing
    // replaces the new value.
    if (QLineEdit* focused = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        focused && isAncestorOf(focused))
        focused->selectAll();
    ShowRunningState();
}

// Reads the stored racer again and replaces only what the screen edits here; the car number is
// changed only through EditCAR_NUMExit. Group texts are stored in upper case.
void EntriesScreen::postFields()
{
    // Fields that were never filled from the current racer hold nothing of it to store.
    if (!storeOpen() || m_browser.current() == 0 || m_fieldsOf != m_browser.current())
        return;
    std::optional<RacerRow> row = store().racer(m_browser.current());
    if (!row)
        return;
    RacerRow r = *row;
    r.FIRST = typedName(EditFIRST, row->FIRST);
    r.LAST = typedName(EditLAST, row->LAST);
    r.GROUP1 = ComboGroup1->currentText().toUpper();
    r.GROUP2 = ComboGroup2->currentText().toUpper();
    r.GROUP3 = ComboGroup3->currentText().toUpper();
    r.MISC = EditMISC->text();
    r.RUNNING = CBRunning->isChecked();
    // Writes only when a value differs, so leaving an untouched field stores nothing.
    if (r.FIRST != row->FIRST || r.LAST != row->LAST || r.GROUP1 != row->GROUP1 || r.GROUP2 != row->GROUP2 ||
        r.GROUP3 != row->GROUP3 || r.MISC != row->MISC || r.RUNNING != row->RUNNING)
        store().updateRacer(r);
}

void EntriesScreen::syncCurrentCarNumber()
{
    // The session's current car number follows the browser's current racer.
    m_ctx.session.CurrentCarNumber = m_browser.currentCarNumber();
}

// Stores the fields, runs change inside RacerEntryOps::recalculateAfter, and then brings back the
// racer being edited, whether the change succeeded or threw.
void EntriesScreen::recalculate(const std::function<void(RaceStore&)>& change)
{
    // What is typed is stored on its own, so a failed rebuild cannot take it back with it.
    postFields();
    // The racer's id is captured before the rebuild moves the browser.
    const qint64 editing = m_browser.current();
    const auto showEditing = [this, editing] {
        // The rebuild names the first car as current; the operator goes on with the same racer.
        if (!m_browser.moveTo(editing))
            m_browser.resync();
        syncCurrentCarNumber();
        showRecord();
        CountHowMany();
    };
    try {
        RacerEntryOps::recalculateAfter(m_ctx.recalc, change);
    } catch (...) {
        // Nothing of the change was stored: the screen shows the racer as it is.
        showEditing();
        // The error still goes to the caller, after the screen has been set right.
        throw;
    }
    showEditing();
}

void EntriesScreen::CountHowMany()
{
    // The counts come back through entryCountsChanged to showCounts.
    m_ctx.session.refreshEntryCounts();
}

void EntriesScreen::showCounts(const EntryCounts& c)
{
    lEntries->setText(c.entriesText);
    LRunVal->setText(c.runningText);
    // With no records, the running tally is set to 1 rather than to the reported count.
    // CBRunningClick moves this tally up or down for each toggle by Space.
    RunningCount = c.records == 0 ? 1 : c.RunningCount;
}

// The box's text and tooltip follow its checked state; every change of that state is followed by
// this call.
void EntriesScreen::ShowRunningState()
{
    if (CBRunning->isChecked()) {
        CBRunning->setText("Yes");
        CBRunning->setToolTip("Unclick for racer absent.\nEnter or Tab for Add new racer.");
    } else {
        CBRunning->setText("No");
        CBRunning->setToolTip("Click for racer present.\nEnter or Tab for Add new racer.");
    }
}

void EntriesScreen::makeFirstRacer()
{
    // Car 1, with every other field left at its default, becomes the current racer.
    RacerRow r;
    r.CAR_NUM = 1;
    // As "Running: 1" says; the racers typed after it copy this.
    r.RUNNING = true;
    m_browser.moveTo(store().insertRacer(r));
}

void EntriesScreen::EntriesEnter()
{
    // The counts are asked for even when the store is closed.
    CountHowMany();
    if (!storeOpen())
        return;
    if (store().racerCount() == 0) {
        makeFirstRacer();
    } else {
        // Moves to the session's current car unless the browser is already on it with a readable
        // row; when no racer has that number, it resyncs.
        const int wanted = m_ctx.session.CurrentCarNumber;
        if (m_browser.currentCarNumber() != wanted || !m_browser.currentRow())
            if (!m_browser.moveToCar(wanted))
                m_browser.resync();
    }
    // The order buttons show the browser's order, which may differ from what was checked before.
    rbCar->setChecked(m_browser.order() == RacerBrowser::Order::CarNumber);
    rbName->setChecked(m_browser.order() == RacerBrowser::Order::Name);
    syncCurrentCarNumber();
    // The racer first: should the team lists fail, the fields still hold the racer they edit.
    showRecord();
    {
        const QScopedValueRollback showing(m_showing, true);
        // The team lists are built again from the store each time the screen is entered.
        const TeamNameLists lists = Standings::FixTeamNames(store());
        for (int k = 1; k <= 3; ++k)
            combo(k)->setTeams(lists[k - 1]);
    }
    // The focus starts in the first name field.
    EditFIRST->setFocus(Qt::TabFocusReason);
}

void EntriesScreen::EntriesExit()
{
    // Only while the screen is in use do its fields hold the racer's latest values; otherwise
    // another operation may have changed the racer since.
    leave(m_ctx.shell.currentPage() == Page::Entries);
}

// fieldsLive says whether the fields may be stored. The car number is compared as text, so "07"
// typed against car 7 still goes through EditCAR_NUMExit, which settles it.
void EntriesScreen::leave(bool fieldsLive)
{
    if (!storeOpen())
        return;
    if (fieldsLive && m_browser.currentRow()) {
        if (EditCAR_NUM->text() != QString::number(m_browser.currentCarNumber()))
            EditCAR_NUMExit();
        postFields();
    }
    // Leaving is handed to RacerEntryOps whether or not any fields were stored.
    RacerEntryOps::leaveEntries(m_ctx.recalc);
    // If the current racer cannot be reached again (the leave may have removed it), the browser is
    // cleared.
    if (!m_browser.moveTo(m_browser.current()))
        m_browser.clear();
}

// Does nothing unless the screen is shown, Entries is the page and the store is open.
void EntriesScreen::resumeAfterLeave()
{
    if (!m_shown || m_ctx.shell.currentPage() != Page::Entries || !storeOpen())
        return;
    // The racer being edited may be gone (an incomplete one); EntriesEnter then picks another
    // or makes car 1, so the fields are never bound to no racer.
    if (m_browser.currentRow())
        syncCurrentCarNumber();
    EntriesEnter();
}

// Runs a command from another screen's point of view: off this page it runs directly; on it, the
// page is left first and entered again afterwards, even when the command throws.
void EntriesScreen::runAfterLeaving(const std::function<void()>& command)
{
    if (m_ctx.shell.currentPage() != Page::Entries) {
        command();
        return;
    }
    EntriesExit();
    try {
        command();
    } catch (...) {
        resumeAfterLeave();
        throw;
    }
    resumeAfterLeave();
}

void EntriesScreen::EditCAR_NUMExit()
{
    // No current racer, no number to change.
    if (!storeOpen() || m_browser.current() == 0)
        return;
    CarNumberChange change;
    try {
        // The typed text goes to RacerEntryOps, which reports one of four kinds of change.
        change = RacerEntryOps::changeCarNumber(store(), m_browser.current(), EditCAR_NUM->text());
    } catch (...) {
        // Nothing was renumbered: the field shows the number the racer still has.
        const QScopedValueRollback showing(m_showing, true);
        const std::optional<RacerRow> row = m_browser.currentRow();
        EditCAR_NUM->setText(row && row->CAR_NUM ? QString::number(*row->CAR_NUM) : QString());
        throw;
    }
    switch (change.kind) {
    case CarNumberChange::Kind::Rejected: {
        // A rejected number beeps and shows change.carNumber again in the field.
        QApplication::beep();
        {
            const QScopedValueRollback showing(m_showing, true);
            EditCAR_NUM->setText(QString::number(change.carNumber));
        }
        // The operator stays in the field, unless the whole screen is being left.
        if (m_refocusOnReject)
            EditCAR_NUM->setFocus(Qt::OtherFocusReason);
        // The text is selected whether or not the focus came back.
        EditCAR_NUM->selectAll();
        break;
    }
    // The typed number belongs to another racer, and that racer becomes current.
    case CarNumberChange::Kind::Jumped:
        // The fields hold the racer left behind: they are stored before another one is shown.
        postFields();
        m_browser.moveTo(change.recordId);
        showRecord();
        // The focus goes to the first name of the racer jumped to.
        EditFIRST->setFocus(Qt::TabFocusReason);
        break;
    case CarNumberChange::Kind::Renumbered:
    // The field shows the number as stored, even when the typed text differs only in form.
    case CarNumberChange::Kind::Unchanged: {
        const QScopedValueRollback showing(m_showing, true);
        EditCAR_NUM->setText(QString::number(change.carNumber));
        break;
    }
    }
    // Runs for every kind, so the session names the number now shown.
    syncCurrentCarNumber();
}

void EntriesScreen::EditFIRSTEnter()
{
    const std::optional<RacerRow> row = storeOpen() ? m_browser.currentRow() : std::nullopt;
    // Taken from the store, not from the field, so a period typed but not yet stored still counts
    // as a change.
    m_firstHadPeriod = row && row->FIRST.startsWith('.');
}

// Example: stored "Ann", typed ".Ann". The flag goes from false to true, and a recalculation with
// no store change follows. Typing the same text again leaves out the recalculation.
void EntriesScreen::EditFIRSTExit()
{
    postFields();
    if (EditFIRST->text().startsWith('.') != m_firstHadPeriod) {
        m_firstHadPeriod = !m_firstHadPeriod;
        // The racer's standing changes.
        recalculate([](RaceStore&) {});
    }
}

void EntriesScreen::EditGROUPExit()
{
    postFields();
    // For each group, the upper-cased text becomes the default for the next new racer. A team the
    // store does not yet have is added to the store and to that box's list.
    for (int k = 1; k <= 3; ++k) {
        const QString team = combo(k)->currentText().toUpper();
        m_ctx.session.LastGroups[k - 1] = team;
        if (RacerEntryOps::addTeamIfMissing(store(), k, team))
            combo(k)->addTeam(team);
    }
}

void EntriesScreen::DBNavigatorBeforeAction()
{
    if (!storeOpen())
        return;
    // Remembered so that Delete acts only on the racer that was current when the click began.
    m_actionFrom = m_browser.current();
    postFields();
    // The racer's values as stored, after postFields, are what the next new racer copies.
    if (const std::optional<RacerRow> row = m_browser.currentRow()) {
        m_ctx.session.LastGroups = QStringList{row->GROUP1, row->GROUP2, row->GROUP3};
        LastRunning = row->RUNNING;
        LastCarNumberText = row->CAR_NUM ? QString::number(*row->CAR_NUM) : QString();
    }
    // The car number exit comes after the copy, so a jump to another racer does not change what
    // was copied.
    EditCAR_NUMExit();
    EditFIRSTExit();
}

void EntriesScreen::addRacer()
{
    // The new number is worked out from the session's current car number.
    FillNewRacer(RacerEntryOps::newRacerCarNumber(store(), m_ctx.session.CurrentCarNumber));
    CountHowMany();
}

void EntriesScreen::FillNewRacer(int n)
{
    // The new racer takes the remembered groups and running state.
    const qint64 id = RacerEntryOps::addRacer(store(), n, m_ctx.session.LastGroups, LastRunning);
    // Cleared here, but DBNavigatorClick reads it too; it has been set only by the paths that add
    // with Down or from the running box.
    AddPending = false;
    m_browser.moveTo(id);
    m_ctx.session.CurrentCarNumber = n;
    showRecord();
    EditFIRST->setFocus(Qt::TabFocusReason);
    EditFIRST->selectAll();
}

void EntriesScreen::DBNavigatorAddClick()
{
    if (storeOpen())
        addRacer();
}

// Each button moves the browser; Delete also asks first and removes the racer. Every button ends
// in DBNavigatorClick.
void EntriesScreen::DBNavigatorAction(RecordNavigator::Button b)
{
    if (!storeOpen())
        return;
    switch (b) {
    case RecordNavigator::Button::First:
        m_browser.first();
        break;
    case RecordNavigator::Button::Prior:
        m_browser.prior();
        break;
    case RecordNavigator::Button::Next:
        m_browser.next();
        break;
    case RecordNavigator::Button::Last:
        m_browser.last();
        break;
    case RecordNavigator::Button::Delete: {
        // A car number typed before the click has gone to another racer: that one was not
        // the racer the operator chose to delete.
        if (m_browser.current() == 0 || m_browser.current() != m_actionFrom)
            break;
        if (m_ctx.dialogs.confirm("Delete record?", {Dialogs::Button::Ok, Dialogs::Button::Cancel}) !=
            Dialogs::Button::Ok)
            break;
        // The order is taken before the delete, so that the neighbour of the deleted racer can be
        // found.
        const QList<qint64> ids = m_browser.ids();
        const qsizetype i = ids.indexOf(m_browser.current());
        RacerEntryOps::deleteRacer(store(), m_browser.current());
        // As a table does: the next racer becomes current, or the one before at the end.
        const qint64 next = i + 1 < ids.size() ? ids[i + 1] : (i > 0 ? ids[i - 1] : 0);
        if (!m_browser.moveTo(next))
            m_browser.resync();
        // The screen always has a racer to work on.
        if (m_browser.current() == 0)
            makeFirstRacer();
        break;
    }
    // Adding runs through the clicked signal of the Add navigator, not through here.
    case RecordNavigator::Button::Insert:
        break;
    }
    // Also runs after a cancelled or refused delete, so the screen is read again.
    DBNavigatorClick(b);
}

// After any move: shows the racer, takes the first name's period state, flushes the tables and
// recounts.
void EntriesScreen::DBNavigatorClick(RecordNavigator::Button)
{
    syncCurrentCarNumber();
    showRecord();
    if (AddPending)
        EditFIRST->setFocus(Qt::TabFocusReason);
    EditFIRSTEnter();
    ShowRunningState();
    store().FlushAllTables();
    CountHowMany();
}

void EntriesScreen::EditKeyUp(QWidget*, int key, Qt::KeyboardModifiers modifiers)
{
    // Does nothing without a current racer.
    if (!storeOpen() || m_browser.current() == 0)
        return;
    // Down adds a racer, unless Alt is held; Alt+Down is left to the group boxes.
    if (key == Qt::Key_Down && !(modifiers & Qt::AltModifier)) {
        // An open list of the first group box takes Down for itself.
        if (ComboGroup1->popupVisible())
            return;
        AddPending = true;
        DBNavigatorBeforeAction();
        addRacer();
        return;
    }
    // PageUp and PageDown browse; with Ctrl they jump to the first or last racer.
    if (key != Qt::Key_PageUp && key != Qt::Key_PageDown)
        return;
    DBNavigatorBeforeAction();
    RecordNavigator::Button b;
    if (modifiers & Qt::ControlModifier) {
        b = key == Qt::Key_PageDown ? RecordNavigator::Button::Last : RecordNavigator::Button::First;
    } else {
        b = key == Qt::Key_PageDown ? RecordNavigator::Button::Next : RecordNavigator::Button::Prior;
    }
    DBNavigatorAction(b);
}

// The running box's clicked handler. Space releases reach the event filter before the box, so
// SpaceToggle is already set when a toggle by Space arrives here.
void EntriesScreen::CBRunningClick()
{
    if (!storeOpen())
        return;
    postFields();
    ShowRunningState();
    if (SpaceToggle) {
        // Example: a tally of 5 and a box just checked by Space shows "Running: 6", without a
        // recount.
        RunningCount += CBRunning->isChecked() ? 1 : -1;
        LRunVal->setText(QString("Running: %1").arg(RunningCount));
    } else {
        CountHowMany();
    }
    // A later click by mouse recounts from the session.
    SpaceToggle = false;
}

void EntriesScreen::LRunSelMouseUp()
{
    if (!storeOpen() || m_browser.current() == 0)
        return;
    const qint64 id = m_browser.current();
    // The running state of the current racer is turned over from what the box shows, through a
    // recalculation.
    const bool running = !CBRunning->isChecked();
    recalculate([id, running](RaceStore& s) { RacerEntryOps::setRunning(s, id, running); });
}

void EntriesScreen::Label10DblClick()
{
    if (!storeOpen())
        return;
    const Dialogs::Button answer = m_ctx.dialogs.confirm(
        kSetAllQuestion, {Dialogs::Button::Yes, Dialogs::Button::No, Dialogs::Button::Cancel});
    // Yes and No set the state, Yes meaning running; Cancel, or a closed dialog, changes nothing.
    if (answer != Dialogs::Button::Yes && answer != Dialogs::Button::No)
        return;
    const bool running = answer == Dialogs::Button::Yes;
    // No racer id is passed, unlike LRunSelMouseUp, which passes the current racer's id.
    recalculate([running](RaceStore& s) { RacerEntryOps::setRunning(s, std::nullopt, running); });
}

void EntriesScreen::rbCarClick()
{
    // Typed fields are stored before the order changes the current row.
    postFields();
    m_browser.setOrder(RacerBrowser::Order::CarNumber);
    // After the reorder, the racer in the browser may differ, so the car number and the fields are
    // read again.
    syncCurrentCarNumber();
    showRecord();
}

void EntriesScreen::rbNameClick()
{
    postFields();
    m_browser.setOrder(RacerBrowser::Order::Name);
    syncCurrentCarNumber();
    showRecord();
}

void EntriesScreen::HelpEntriesClick()
{
    m_ctx.dialogs.noticePlain(
        "ENTER or TAB - Next Field.        \nSHIFT/TAB - Previous Field.       \nPageUp - Prior Record.      "
        "      \n"
        "PageDown - Next Record.           \nCTRL/PageUp - First Record.       \nCTRL/PageDown - Last "
        "Record.      \n\n"
        "To enter a New Racer:\n   1. Click on the Add button OR\n   2. Hit DownArrow from any Team or Misc. "
        "OR\n"
        "   3. Hit Enter or Tab from Miscellaneous (with ?).\n\nThe next higher car number will be "
        "automatically \n"
        "entered; Groups and Running automatically copied.\n\nChanging a car number will go to that record "
        "if it \n"
        "exists or change the current car number if it does not.\n\n\".\" (a period) before the first name "
        "runs, "
        "can win a \nheat but will not appear in any speed listing report.\nUseful for an illegal car not "
        "the fault "
        "of the racer.\n\nCar #, First Name and Running (bold) required to run.\nAll other fields are "
        "optional. "
        "Category names can be\nchanged to the names for your organization in Setup.\n\nFor easy autofill "
        "typing "
        "pick Team names with a\nunique first letter e.g. 1Web,2Web not Web1,Web2.\n\nDoubleClick either "
        "\"Running\" label for a dialog to \nset ALL cars as Running or Not Running.");
    // The car number field gets the focus once the notice is closed.
    EditCAR_NUM->setFocus(Qt::OtherFocusReason);
}

bool EntriesScreen::eventFilter(QObject* watched, QEvent* event)
{
    // Events caused while the screen fills its own fields, or after shutDown, pass on untouched.
    if (m_showing || m_shutDown)
        return false;
    // An event whose handling failed is taken: nothing else acts on it.
    bool filtered = true;
    // If the handler throws, filtered stays true and the event is taken.
    guardSlot(m_ctx.dialogs, [&] { filtered = filterEvent(static_cast<QWidget*>(watched), event); });
    return filtered;
}

bool EntriesScreen::filterEvent(QWidget* w, QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
        // Each entry to the first name field takes the stored name's period state again.
        if (w == EditFIRST)
            EditFIRSTEnter();
        break;
    case QEvent::FocusOut: {
        if (!storeOpen())
            break;
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // A menu, a list or another window takes the keyboard for a while: the field is not
        // left, but what is typed is stored, so a race operation started there finds it.
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason) {
            postFields();
            break;
        }
        if (w == EditCAR_NUM) {
            // Only when the operator moves on with Tab, Backtab, the mouse or a shortcut is the
            // focus pulled back to a rejected number; for other reasons it is left where it went.
            const QScopedValueRollback refocus(
                m_refocusOnReject, reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                                       reason == Qt::MouseFocusReason || reason == Qt::ShortcutFocusReason);
            EditCAR_NUMExit();
        } else if (w == EditFIRST)
            EditFIRSTExit();
        else if (w == EditLAST || w == EditMISC)
            postFields();
        else if (w == ComboGroup1 || w == ComboGroup2 || w == ComboGroup3)
            EditGROUPExit();
        break;
    }
    case QEvent::KeyPress: {
        // The arrows would move the focus off the running box, or switch the display order
        // (and so the racer a new one copies from); Down there means a new racer.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((w == CBRunning || w == rbCar || w == rbName) && (key == Qt::Key_Down || key == Qt::Key_Up))
            return true;
        break;
    }
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        // A held key sends repeated releases marked as auto-repeat; only the final release acts,
        // so a held key adds or moves once.
        if (key->isAutoRepeat())
            break;
        if (w == CBRunning) {
            // Space only marks the toggle; the box's own clicked signal does the work in
            // CBRunningClick.
            if (key->key() == Qt::Key_Space) {
                SpaceToggle = true;
                break;
            }
            // Enter, Return or Tab on the running box asks whether to add another racer; the
            // release is taken whatever the answer.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Tab) &&
                storeOpen()) {
                if (m_ctx.dialogs.confirm(kAnotherRacerQuestion,
                                          {Dialogs::Button::Yes, Dialogs::Button::No}) ==
                    Dialogs::Button::Yes) {
                    AddPending = true;
                    DBNavigatorBeforeAction();
                    addRacer();
                }
                return true;
            }
        }
        // The two running labels are kept away from EditKeyUp.
        if (w != LRunSel && w != LRunVal)
            EditKeyUp(w, key->key(), key->modifiers());
        break;
    }
    case QEvent::MouseButtonPress:
        // Each new press forgets an earlier double-click.
        if (w == LRunSel)
            m_labelDoubleClicked = false;
        break;
    case QEvent::MouseButtonRelease:
        // Only a left release on the Running label flips the current racer.
        if (w != LRunSel || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            break;
        // The release that ends a double-click belongs to the set-all question.
        if (std::exchange(m_labelDoubleClicked, false))
            break;
        LRunSelMouseUp();
        // Remembered, so that a double-click that follows can undo this flip.
        m_labelClickFlipped = true;
        break;
    case QEvent::MouseButtonDblClick:
        if (w == LRunSel) {
            // Marks the second release, which then does nothing.
            m_labelDoubleClicked = true;
            // The double-click's first click has flipped the racer shown: flip it back, so that
            // Cancel leaves every racer as it was.
            if (std::exchange(m_labelClickFlipped, false))
                LRunSelMouseUp();
        }
        // Either running label opens the set-all question.
        if (w == LRunSel || w == LRunVal)
            Label10DblClick();
        break;
    default:
        break;
    }
    // Every event not taken above goes on to its widget.
    return false;
}
