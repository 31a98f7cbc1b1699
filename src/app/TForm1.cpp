/*
 * Builds and runs the main window. The constructor creates the timer link, the recalculation and
 * the shared ScreenContext, then the six tab pages over that context, the File and Audience menus
 * and the status-bar labels. It wires session, recalculation and timer signals to the window
 * through guarded, which is given the dialogs. Most File actions settle any heat on the race page
 * first. The window also serves as the busy indicator, with counted cursor and disable levels. It
 * owns the race board, audience display and live-results server, each created on first use by the
 * Audience menu.
 */
#include "TForm1.h"

#include "CommandLine.h"
#include "DocumentOpener.h"
#include "EnterAsTab.h"
#include "GuideWindow.h"
#include "HintController.h"
#include "TSplashScreen.h"
#include "core/BusyGuard.h"
#include "core/Dialogs.h"
#include "operations/AudienceScreenMemory.h"
#include "operations/GroupTablePortMemory.h"
#include "operations/HeatDataClearing.h"
#include "operations/RaceBoard.h"
#include "operations/RaceJoin.h"
#include "operations/RaceRecalculation.h"
#include "operations/RaceSession.h"
#include "operations/RacerImport.h"
#include "racing/TimerLaneFacts.h"
#include "screens/AudienceDisplay.h"
#include "screens/EntriesScreen.h"
#include "screens/HiddenScreen.h"
#include "screens/RaceScreen.h"
#include "screens/ReRaceScreen.h"
#include "screens/ReportsScreen.h"
#include "screens/SetupScreen.h"
#include "screens/SlotGuard.h"
#include "screens/widgets/QrCodeView.h"
#include "standings/Standings.h"
#include "store/DataFolder.h"
#include "store/TextLogs.h"
#include "timer/PortMap.h"
#include "timer/TimerLink.h"
#include "web/LiveResultsServer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QScopeGuard>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>

// The pictures are compiled into the static GUI library, whose resource table the linker
// would otherwise drop: nothing refers to it by name.
static void initResources()
{
    Q_INIT_RESOURCE(resources);
}

TForm1::TForm1(RaceSession& session, Dialogs& dialogs, QWidget* parent)
    : QMainWindow(parent), m_session(session), m_dialogs(dialogs),
      m_portMemory(std::make_unique<GroupTablePortMemory>(session.folder().path()))
{
    initResources();
    // The timer takes the port memory, which the initializer list has already created; that is why
    // it is a member built before the body runs.
    m_timer = new TimerLink(dialogs, *m_portMemory, {}, this);
    m_timer->bindSettings(&m_session.settings());
    m_recalc = new RaceRecalculation(session, this);
    m_session.setBusyIndicator(this);
    m_timer->setBusyIndicator(this);
    // The context refers to the session, the recalculation, the timer, the dialogs and this
    // window. It must exist before the pages built over it below.
    m_context = std::make_unique<ScreenContext>(ScreenContext{session, *m_recalc, *m_timer, dialogs, *this});

    setObjectName("Form1");
    setWindowTitle(" ");
    // The icon the desktop entry shows; the dialogs and the splash take it from the application.
    const QIcon icon(":/heatkeeper.png");
    setWindowIcon(icon);
    QApplication::setWindowIcon(icon);
    setMinimumSize(640, 480);
    resize(1024, 700);
    // With auto-fill on, the yellow window ground shows around the tab widget.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::yellow);
    setPalette(pal);
    setAutoFillBackground(true);

    Z = new QTabWidget(this);
    Z->setObjectName("Z");
    QFont tabFont = Z->font();
    tabFont.setBold(true);
    tabFont.setPixelSize(19);
    Z->tabBar()->setFont(tabFont);
    Setup = new SetupScreen(*m_context, Z);
    Entries = new EntriesScreen(*m_context, Z);
    Race = new RaceScreen(*m_context, Z);
    Reports = new ReportsScreen(*m_context, Z);
    ReRace = new ReRaceScreen(*m_context, Z);
    Hidden = new HiddenScreen(*m_context, Z);
    Z->addTab(Setup, SetupScreen::kCaption);
    Z->addTab(Entries, EntriesScreen::kCaption);
    Z->addTab(Race, RaceScreen::kCaption);
    Z->addTab(Reports, ReportsScreen::kCaption);
    Z->addTab(ReRace, ReRaceScreen::kCaption);
    Z->addTab(Hidden, HiddenScreen::kCaption);
    // The Hidden page is added like the others but its tab starts hidden; setPageShown can reveal
    // it.
    Z->setTabVisible(Z->indexOf(Hidden), false);
    setCentralWidget(Z);

    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName("ProgressBar");
    ProgressBar->setMaximum(1);
    ProgressBar->setTextVisible(false);
    ProgressBar->setFixedWidth(200);
    ProgressBar->hide();

    buildMenu();
    menuBar()->setCornerWidget(ProgressBar, Qt::TopRightCorner);

    // Where the timer was found stays in sight after the search has put the race name back in the
    // title.
    lTimerPort = new QLabel(this);
    lTimerPort->setObjectName("lTimerPort");
    statusBar()->addWidget(lTimerPort);
    showTimerPort();
    // Stays in sight until the operator sends the race's values or picks new ones; a notice
    // would hold up the start-up that found the timer.
    lTimerValues = new QLabel(this);
    lTimerValues->setObjectName("lTimerValues");
    statusBar()->addWidget(lTimerValues, 1);
    // An empty list means nothing was replaced this time. The label is then cleared only if the
    // timer no longer reports replaced values, so an earlier replacement stays in sight.
    connect(m_timer, &TimerLink::raceValuesReplaced, this, [this](const QStringList& changes) {
        if (!changes.isEmpty())
            lTimerValues->setText("The timer's settings replaced the race's: " + changes.join("; ") +
                                  " (Setup: \"Send Race Settings to Timer\")");
        else if (!m_timer->replacedRaceValues())
            lTimerValues->clear();
    });

    m_hints = new HintController(this);
    new EnterAsTab(this, Z);

    connect(&m_session, &RaceSession::raceNameChanged, this,
            guarded(m_dialogs, this, &TForm1::updateCaption));
    connect(&m_session, &RaceSession::showPageRequested, this,
            guarded(m_dialogs, [this](Page page) { showPage(page); }));
    connect(&m_session, &RaceSession::settingsApplied, this, guarded(m_dialogs, [this] {
        CreateTextLog1->setChecked(m_session.settings().textLogs);
        applyHints();
    }));
    // Opening a race ends with the full recalculation, which shows the Setup tab.
    connect(&m_session, &RaceSession::raceOpened, this,
            guarded(m_dialogs, [this] { m_recalc->recalculate(RaceRecalculation::Sender::None); }));
    // Every recalculation ends by recomputing the caption and the enabled state of the clear
    // items.
    connect(m_recalc, &RaceRecalculation::recalculated, this,
            guarded(m_dialogs, this, &TForm1::CaptionCalculate));
    connect(Z, &QTabWidget::currentChanged, this, guarded(m_dialogs, this, &TForm1::ZChange));
    // What one page offers and another carries out.
    connect(Race, &RaceScreen::scheduleButtonChanged, Reports, &ReportsScreen::showScheduleButton);
    connect(Reports, &ReportsScreen::createHeatOrderRequested, Race,
            guarded(m_dialogs, Race, &RaceScreen::btCreateRunsClick));
    connect(ReRace, &ReRaceScreen::createHeatOrderRequested, Race,
            guarded(m_dialogs, Race, &RaceScreen::btCreateRunsClick));

    connect(m_timer, &TimerLink::windowCaptionChanged, this, &QWidget::setWindowTitle);
    connect(m_timer, &TimerLink::searchFinished, this, [this] {
        showTimerPort();
        raise();
        activateWindow();
    });
    connect(m_timer, &TimerLink::connectedChanged, this, &TForm1::showTimerPort);
}

TForm1::~TForm1()
{
    // Taking the window down sends focus and page changes: none may reach a half-destroyed
    // window or store anything. A close has stored what was typed; without one nothing is.
    stopReacting();
    // The session is not owned by the window, so its pointer to this busy indicator is cleared
    // before the window goes.
    m_session.setBusyIndicator(nullptr);
    m_timer->setBusyIndicator(nullptr);
}

void TForm1::stopReacting()
{
    // Entries is shut down first. Each disconnect then drops every connection from that sender to
    // this window, including the lambdas connected with this as context.
    Entries->shutDown();
    disconnect(Z, nullptr, this, nullptr);
    disconnect(&m_session, nullptr, this, nullptr);
    disconnect(m_recalc, nullptr, this, nullptr);
    disconnect(m_timer, nullptr, this, nullptr);
}

void TForm1::setSplash(TSplashScreen* splash)
{
    m_splash = splash;
    // These connections use the splash as receiver, so they end by themselves when the splash is
    // destroyed.
    connect(m_timer, &TimerLink::searchCaptionChanged, splash, &QWidget::setWindowTitle);
    connect(m_timer, &TimerLink::searchShown, splash, [splash](bool visible) {
        splash->setVisible(visible);
        // The main window is shown after the splash at start-up: bring the splash above it.
        if (visible) {
            splash->raise();
            splash->repaint();
        }
    });
    connect(m_timer, &TimerLink::firmwareVersionRead, splash->Label4, &QLabel::setText);
    connect(m_timer, &TimerLink::portStatusChanged, splash->Label5, &QLabel::setText);
    connect(&m_session, &RaceSession::splashRequested, splash, &QWidget::setVisible);
    splash->setDataFolder(m_session.folder().path());
}

QString TForm1::timerPortName() const
{
    if (!m_timer->TimerConnected())
        return QString();
    const int port = m_timer->portNumber();
    // Example: port 3 with device "ttyS2" shows "COM 3 (ttyS2)". A device spelled "com3" in any
    // case adds nothing.
    const QString device = PortMap::deviceFor(port);
    QString name = "COM " + QString::number(port);
    if (!device.isEmpty() && device.compare("COM" + QString::number(port), Qt::CaseInsensitive) != 0)
        name += " (" + device + ")";
    return name;
}

QString TForm1::timerPortText() const
{
    const QString port = timerPortName();
    return port.isEmpty() ? "Korvex II not connected" : "Korvex II on " + port;
}

void TForm1::showTimerPort()
{
    lTimerPort->setText(timerPortText());
}

QStringList TForm1::aboutFacts() const
{
    QStringList facts{CommandLine::versionText(),
                      "Data folder: " + QDir::toNativeSeparators(m_session.folder().path()),
                      "Timer: " + (m_timer->TimerConnected() ? timerPortName() : QString("not connected"))};
    if (m_liveResults && m_liveResults->isRunning())
        facts << "Live results: " + m_liveResults->address();
    return facts;
}

void TForm1::CaptionCalculate()
{
    // The window supplies what only the timer knows, and the session works out the caption and
    // whether there are heats to clear. Both clear items follow that one flag.
    TimerLaneFacts facts;
    facts.TimerConnected = m_timer->TimerConnected();
    facts.TimerLaneMask = m_timer->settings().TimerLaneMask;
    facts.CaptionPrefix = m_timer->CaptionPrefix();
    const RaceState state = m_session.CaptionCalculate(facts);
    setWindowTitle(state.windowCaption);
    FileClearHeatData->setEnabled(state.canClearHeats);
    FileClearThisPeriodOnly->setEnabled(state.canClearHeats);
    // The record line belongs to every recount: the race page and the reports show it.
    m_recalc->refreshRecord();
}

void TForm1::ZChange(int index)
{
    // currentChanged reports only the new index, so the previous one is kept here. It is updated
    // first, so a nested ZChange started below sees the right page as the one left.
    const int left = m_currentTab;
    m_currentTab = index;
    // The entry screen stores the racer being edited before anything else reacts.
    Entries->pageChanged(currentPage());
    if (Z->widget(left) == Race && index != left) {
        Race->RaceHide();
        // Accepting the heat on the way out may have shown another page: that change did
        // everything a change does.
        if (Z->currentIndex() != index)
            return;
    }
    // The show and exit hooks run only when the index differs from the one left, while SetupShow
    // also runs on a repeat of the same index.
    if (Z->widget(index) == Race && index != left)
        Race->RaceShow();
    if (Z->widget(index) == ReRace && index != left)
        ReRace->ReRaceShow();
    if (Z->widget(left) == Setup && index != left)
        Setup->SetupExit();
    // Every arrival on the Setup tab looks for the timer again.
    if (Z->widget(index) == Setup)
        Setup->SetupShow();
    CaptionCalculate();
    Race->ClearHeatGrid();
    if (m_splash)
        m_splash->hide();
}

QAction* TForm1::addItem(QMenu* menu, const char* name, const QString& caption)
{
    QAction* a = menu->addAction(caption);
    a->setObjectName(name);
    return a;
}

void TForm1::buildMenu()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName("tmainmenu");
    File1 = bar->addMenu("  &File - Misc  ");
    File1->setObjectName("File1");
    FileOpen = addItem(File1, "FileOpen", "Open existing or Create new race.");
    ImportRacerData1 = addItem(File1, "ImportRacerData1", "Import racer data (.txt) to this race.");
    // Every change is stored as it is made: there is nothing to save.
    SaveCurrentData1 = addItem(File1, "SaveCurrentData1", "Save Current Data.");
    FileSaveAs = addItem(File1, "FileSaveAs", "Save as (make a second copy).");
    File1->addSeparator()->setObjectName("N3");
    FileClearHeatData = addItem(File1, "FileClearHeatData", "&Start Over - clear ALL heats - leave racers.");
    // Both clear items start disabled; CaptionCalculate enables them when the race has heats to
    // clear.
    FileClearHeatData->setEnabled(false);
    FileClearThisPeriodOnly = addItem(File1, "FileClearThisPeriodOnly", "Clear this Period only.");
    FileClearThisPeriodOnly->setEnabled(false);
    File1->addSeparator()->setObjectName("N1");
    FileRepairData = addItem(File1, "FileRepairData", "Repair/Recalculate current data.");
    JoinData1 = addItem(File1, "JoinData1", "Join two sets of race data.");
    FileDelete = addItem(File1, "FileDelete", "Delete old races.");
    CreateTextLog1 = addItem(File1, "CreateTextLog1", "Create text logs (racers/heats).");
    CreateTextLog1->setCheckable(true);
    File1->addSeparator()->setObjectName("N2");
    Exit1 = addItem(File1, "Exit1", "Exit Heatkeeper.");

    // Help is created but stays hidden and disabled. It must exist before buildAudienceMenu, which
    // inserts Audience in front of it, so the bar reads File, Audience, About, Getting Started.
    Help1 = bar->addAction("  &Help  ");
    Help1->setObjectName("Help1");
    Help1->setEnabled(false);
    Help1->setVisible(false);
    About = bar->addAction("  &About  ");
    About->setObjectName("About");
    About->setCheckable(true);
    GettingStarted = bar->addAction("&Getting Started");
    GettingStarted->setObjectName("GettingStarted");
    buildAudienceMenu();

    connect(FileOpen, &QAction::triggered, this, guarded(m_dialogs, this, &TForm1::FileOpenClick));
    connect(FileSaveAs, &QAction::triggered, this, guarded(m_dialogs, this, &TForm1::FileSaveAsClick));
    connect(FileDelete, &QAction::triggered, this, guarded(m_dialogs, this, &TForm1::FileDeleteClick));
    connect(FileRepairData, &QAction::triggered, this,
            guarded(m_dialogs, this, &TForm1::FileRepairDataClick));
    connect(FileClearHeatData, &QAction::triggered, this,
            guarded(m_dialogs, this, &TForm1::FileClearHeatDataClick));
    connect(FileClearThisPeriodOnly, &QAction::triggered, this,
            guarded(m_dialogs, this, &TForm1::FileClearThisPeriodOnlyClick));
    connect(CreateTextLog1, &QAction::triggered, this,
            guarded(m_dialogs, this, &TForm1::CreateTextLog1Click));
    connect(JoinData1, &QAction::triggered, this, guarded(m_dialogs, this, &TForm1::JoinData1Click));
    connect(ImportRacerData1, &QAction::triggered, this,
            guarded(m_dialogs, this, &TForm1::ImportRacerData1Click));
    connect(Exit1, &QAction::triggered, this, guarded(m_dialogs, this, &TForm1::Exit1Click));
    connect(About, &QAction::triggered, this, guarded(m_dialogs, this, &TForm1::AboutClick));
    connect(GettingStarted, &QAction::triggered, this,
            guarded(m_dialogs, this, &TForm1::GettingStartedClick));
}

void TForm1::updateCaption()
{
    m_timer->setRaceName(m_session.RaceName());
    setWindowTitle(m_timer->CaptionPrefix() + m_session.RaceName());
}

void TForm1::applyHints()
{
    m_hints->setShown(m_session.settings().showHints);
}

void TForm1::Initialize()
{
    m_session.GetStartFileName();
}

void TForm1::CloseRaceTables()
{
    m_session.CloseRaceTables();
}

void TForm1::showSetupTab()
{
    showPage(Page::Setup);
}

void TForm1::FileOpenClick()
{
    // The heat on the race page is settled before anything else. The opening is then handed to the
    // entry page's runAfterLeaving instead of being called directly; save-as and join do the same.
    Race->settleHeat();
    Entries->runAfterLeaving([this] { m_session.openOrCreateRace(); });
}

void TForm1::FileSaveAsClick()
{
    Race->settleHeat();
    Entries->runAfterLeaving([this] { m_session.saveRaceAs(); });
}

void TForm1::FileDeleteClick()
{
    Race->settleHeat();
    m_session.deleteRace();
}

void TForm1::FileRepairDataClick()
{
    Race->settleHeat();
    m_recalc->recalculate(RaceRecalculation::Sender::MenuItem);
}

void TForm1::FileClearHeatDataClick()
{
    Race->settleHeat();
    // Only a start-over that went ahead recomputes the caption, clears the on-deck lane texts
    // through the recalculation's signal and shows the Setup tab.
    if (!HeatDataClearing::startOver(*m_recalc))
        return;
    CaptionCalculate();
    emit m_recalc->onDeckLaneTextsCleared();
    showSetupTab();
}

void TForm1::FileClearThisPeriodOnlyClick()
{
    Race->settleHeat();
    // The period cleared is the set and period the session's progress currently shows.
    const RaceProgress& progress = m_session.progress();
    HeatDataClearing::clearThisPeriod(*m_recalc, progress.CurrentSet, progress.CurrentPeriod);
}

void TForm1::CreateTextLog1Click()
{
    // The menu flips its own check: the settings decide it.
    CreateTextLog1->setChecked(m_session.toggleTextLogs());
}

void TForm1::JoinData1Click()
{
    Race->settleHeat();
    Entries->runAfterLeaving([this] { RaceJoin::join(*m_recalc); });
}

void TForm1::ImportRacerData1Click()
{
    Race->settleHeat();
    try {
        // The two callbacks let the import leave the entry page and refresh the entry counts.
        // resumeAfterLeave runs whether the import returns or throws, and the exception is
        // rethrown for the guarded connection.
        RacerImport::importFile(
            *m_recalc, [this] { EntriesExit(); }, [this] { m_session.refreshEntryCounts(); });
    } catch (...) {
        Entries->resumeAfterLeave();
        throw;
    }
    Entries->resumeAfterLeave();
}

void TForm1::EntriesExit()
{
    Entries->EntriesExit();
}

void TForm1::Exit1Click()
{
    close();
}

void TForm1::AboutClick()
{
    // Without a splash there is nowhere to show the facts, so About does nothing.
    if (!m_splash)
        return;
    // The busy level is held for the whole wait. The scope guard is destroyed after hide and
    // before the busy guard, so the splash gets the data folder back before the window stops being
    // busy.
    BusyGuard busy(this);
    m_splash->showAboutFacts(aboutFacts());
    auto folderBack = qScopeGuard([this] { m_splash->showDataFolder(); });
    m_splash->show();
    m_splash->raise();
    m_splash->repaint();
    // A nested wait, as every wait of the program: the window goes on reacting meanwhile.
    m_timer->WaitTicks(kAboutTicks);
    m_splash->hide();
}

QString TForm1::gettingStartedMissingText(const QString& folder)
{
    return "GettingStarted.rtf does not exist in the \n" + QDir::toNativeSeparators(folder) +
           " folder or drive.";
}

void TForm1::GettingStartedClick()
{
    const DataFolder& folder = m_session.folder();
    if (!folder.exists(DataFolder::gettingStartedFile())) {
        m_dialogs.notice(gettingStartedMissingText(folder.path()));
        return;
    }
    // Without a program that opens the document the program shows the guide itself.
    DocumentOpener::open(folder.resolve(DataFolder::gettingStartedFile()), this, [this] { showGuide(); });
}

void TForm1::showGuide()
{
    // The guide window is created once, as a child of this window, and reused on later calls.
    if (!m_guide)
        m_guide = new GuideWindow(this);
    m_guide->show();
    m_guide->raise();
    m_guide->activateWindow();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // m_shuttingDown makes the stopping and storing run only once, even when closeEvent is reached
    // again.
    if (!m_shuttingDown) {
        m_shuttingDown = true;
        m_timer->stopWaiting();
        // A failed store is reported, but must not keep the operator from leaving.
        guardSlot(m_dialogs, [this] {
            if (m_session.store().isOpen()) {
                // A heat on the track is paused; results on screen are offered for acceptance.
                Race->settleHeat();
                EntriesExit();
                m_session.StoreUserSettings();
            }
        });
        // What was typed is stored: the focus leaving as the window hides stores nothing again.
        stopReacting();
    }
    event->accept();
    // The event is always accepted and the application quits, even when storing failed.
    QApplication::quit();
}

QWidget* TForm1::pageWidget(Page page) const
{
    switch (page) {
    case Page::Setup:
        return Setup;
    case Page::Entries:
        return Entries;
    case Page::Race:
        return Race;
    case Page::Reports:
        return Reports;
    case Page::ReRace:
        return ReRace;
    case Page::Hidden:
        return Hidden;
    }
    // Reached only for a value outside the enum; Setup is the fall-back here, as in currentPage.
    return Setup;
}

void TForm1::showPage(Page page, const QString& focus)
{
    QWidget* w = pageWidget(page);
    Z->setCurrentWidget(w);
    if (focus.isEmpty())
        return;
    // A focus name not found on the page is ignored once the page has been shown.
    if (auto* control = w->findChild<QWidget*>(focus))
        control->setFocus();
}

Page TForm1::currentPage() const
{
    for (Page p : {Page::Setup, Page::Entries, Page::Race, Page::Reports, Page::ReRace, Page::Hidden})
        if (Z->currentWidget() == pageWidget(p))
            return p;
    // Setup is also returned when the current widget is none of the pages.
    return Page::Setup;
}

bool TForm1::isPageShown(Page page) const
{
    return Z->isTabVisible(Z->indexOf(pageWidget(page)));
}

void TForm1::setPageShown(Page page, bool shown)
{
    const int index = Z->indexOf(pageWidget(page));
    // Visibility and enabled state are set together, so a hidden tab cannot be reached by other
    // means.
    Z->setTabVisible(index, shown);
    Z->setTabEnabled(index, shown);
}

void TForm1::beginBusy(bool cursor, bool window)
{
    // Nested calls are counted: only the first begin sets the wait cursor or disables the window,
    // and only the matching last end undoes it. Example: begin(true,false), begin(true,true),
    // end(true,true) re-enables the window but leaves the cursor busy, with a count of 1.
    if (cursor && m_busyCursor++ == 0)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    if (window && m_busyWindow++ == 0)
        setEnabled(false);
}

void TForm1::endBusy(bool cursor, bool window)
{
    // An end without a matching begin is ignored rather than driving a count below zero.
    if (window && m_busyWindow > 0 && --m_busyWindow == 0)
        setEnabled(true);
    if (cursor && m_busyCursor > 0 && --m_busyCursor == 0)
        QApplication::restoreOverrideCursor();
}

void TForm1::progressStart(int maximum)
{
    // max(1, ...) keeps the bar out of Qt's busy mode, which a maximum of 0 would select.
    ProgressBar->setMaximum(std::max(1, maximum));
    ProgressBar->setValue(0);
    ProgressBar->show();
}

void TForm1::progressAdvance(int steps)
{
    // Advancing is clamped at the maximum, so extra steps leave the bar full.
    ProgressBar->setValue(std::min(ProgressBar->maximum(), ProgressBar->value() + steps));
}

void TForm1::progressHide()
{
    ProgressBar->hide();
}

void TForm1::restoreFromSecondStart()
{
    // Only the minimized flag is cleared; other state bits, such as maximized, are kept.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

void TForm1::buildAudienceMenu()
{
    // Alt+A is About's.
    Audience1 = new QMenu("  A&udience  ", this);
    Audience1->setObjectName("Audience1");
    menuBar()->insertMenu(Help1, Audience1);
    AudienceDisplay1 = addItem(Audience1, "AudienceDisplay1", "Show the audience display (projector or TV).");
    AudienceDisplay1->setCheckable(true);
    AudienceScreen1 = Audience1->addMenu("Put the audience display on");
    AudienceScreen1->setObjectName("AudienceScreen1");
    Audience1->addSeparator();
    LiveResults1 = addItem(Audience1, "LiveResults1", "Live results on the local network.");
    LiveResults1->setCheckable(true);
    LiveResultsPort1 = addItem(Audience1, "LiveResultsPort1", "Port of the live results page...");
    AudienceQrCode1 =
        addItem(Audience1, "AudienceQrCode1", "QR code of the live results page on the audience display");
    AudienceQrCode1->setCheckable(true);
    // The QR item starts checked, but the code shows only while live results run and a display is
    // open.
    AudienceQrCode1->setChecked(true);
    Audience1->addSeparator();
    AwardsPresentation1 = addItem(Audience1, "AwardsPresentation1", "Awards presentation");
    AwardsPresentation1->setCheckable(true);
    RevealAward1 = addItem(Audience1, "RevealAward1", "Reveal the next award");
    // One key the presenter can find without looking, and which no tab uses.
    RevealAward1->setShortcut(QKeySequence(Qt::Key_F9));
    // ApplicationShortcut lets F9 work from the audience display window too. The item stays
    // disabled until showAwardsState finds an award left to reveal.
    RevealAward1->setShortcutContext(Qt::ApplicationShortcut);
    RevealAward1->setEnabled(false);
    // Screens come and go while the program runs: listed each time the menu opens.
    connect(AudienceScreen1, &QMenu::aboutToShow, this,
            guarded(m_dialogs, this, &TForm1::listAudienceScreens));
    connect(AudienceDisplay1, &QAction::triggered, this,
            guarded(m_dialogs, this, &TForm1::AudienceDisplay1Click));
    connect(LiveResults1, &QAction::triggered, this, guarded(m_dialogs, this, &TForm1::LiveResults1Click));
    connect(LiveResultsPort1, &QAction::triggered, this,
            guarded(m_dialogs, this, &TForm1::LiveResultsPort1Click));
    connect(AudienceQrCode1, &QAction::triggered, this,
            guarded(m_dialogs, this, &TForm1::showAudienceQrCode));
    connect(AwardsPresentation1, &QAction::triggered, this,
            guarded(m_dialogs, this, &TForm1::AwardsPresentation1Click));
    connect(RevealAward1, &QAction::triggered, this, guarded(m_dialogs, this, &TForm1::RevealAward1Click));
}

void TForm1::listAudienceScreens()
{
    // The submenu is rebuilt each time and numbered from 1, and the remembered number is ticked:
    // with two screens and 2 remembered, the second item is checked.
    AudienceScreen1->clear();
    const int remembered = AudienceScreenMemory::load(m_session.store());
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (int i = 0; i < screens.size(); ++i) {
        const QSize size = screens[i]->size();
        QAction* a = AudienceScreen1->addAction(QString("Screen %1: %2 (%3 x %4)")
                                                    .arg(i + 1)
                                                    .arg(screens[i]->name())
                                                    .arg(size.width())
                                                    .arg(size.height()));
        a->setObjectName(QString("AudienceScreen%1").arg(i + 1));
        a->setCheckable(true);
        a->setChecked(remembered == i + 1);
        // i is captured by value, so each action reports its own screen number.
        connect(a, &QAction::triggered, this, guarded(m_dialogs, [this, i] { AudienceScreenClick(i + 1); }));
    }
}

RaceBoard& TForm1::raceBoard()
{
    // The board is created on first use and kept for the window's life, so the awards signal is
    // connected only once, here.
    if (!m_board) {
        m_board = std::make_unique<RaceBoard>(m_session, *m_recalc, Race->heat());
        connect(&m_board->awards(), &AwardsPresentation::changed, this,
                guarded(m_dialogs, this, &TForm1::showAwardsState));
    }
    return *m_board;
}

void TForm1::AudienceDisplay1Click()
{
    // The item toggles: an open display is destroyed, otherwise one is opened.
    if (m_audience) {
        // Only a window goes: the race is not touched.
        m_audience.reset();
        AudienceDisplay1->setChecked(false);
        return;
    }
    const QList<QScreen*> screens = QGuiApplication::screens();
    const int remembered = AudienceScreenMemory::load(m_session.store());
    // A remembered number out of range, such as 3 with two screens, counts as nothing remembered.
    // With a single screen the loop finds no other screen, and the display opens on the window's
    // own screen.
    QScreen* target = remembered >= 1 && remembered <= screens.size() ? screens[remembered - 1] : nullptr;
    // Nothing remembered: the first screen the operator is not working on.
    for (int i = 0; !target && i < screens.size(); ++i)
        if (screens[i] != screen())
            target = screens[i];
    m_audience = std::make_unique<AudienceDisplay>(*m_context, Race->heat(), &raceBoard());
    // Closing the display window itself unticks the menu item.
    connect(m_audience.get(), &AudienceDisplay::closed, this,
            [this] { AudienceDisplay1->setChecked(false); });
    m_audience->showOn(target ? target : screen(), this);
    AudienceDisplay1->setChecked(true);
    showAudienceQrCode();
}

void TForm1::AudienceScreenClick(int screenNumber)
{
    // The choice is stored in the race even when no display is open; AudienceDisplay1Click then
    // reads it back and opens the display on that screen.
    AudienceScreenMemory::store(m_session.store(), screenNumber);
    if (m_audience) {
        const QList<QScreen*> screens = QGuiApplication::screens();
        // A number no longer matching a screen leaves the display where it is, but it is still
        // shown.
        if (screenNumber >= 1 && screenNumber <= screens.size())
            m_audience->showOn(screens[screenNumber - 1], this);
        m_audience->show();
        AudienceDisplay1->setChecked(true);
        return;
    }
    AudienceDisplay1Click();
}

void TForm1::LiveResults1Click()
{
    // The server is created on first use over the shared race board. The item then toggles it, and
    // a failed start is reported with the port and the server's error text.
    if (!m_liveResults)
        m_liveResults = std::make_unique<LiveResultsServer>(raceBoard());
    if (m_liveResults->isRunning())
        m_liveResults->stop();
    else if (!m_liveResults->start(m_livePort))
        m_dialogs.notice(LiveResultsServer::startFailedText(m_livePort, m_liveResults->errorText()));
    showLiveResultsState();
}

void TForm1::LiveResultsPort1Click()
{
    const std::optional<QString> typed = m_dialogs.input(
        "Live results", "Port of the live results page (1024 to 65535):", QString::number(m_livePort));
    if (!typed)
        return;
    bool ok = false;
    // Surrounding spaces are ignored: " 8080 " is accepted, while "80" and "70000" are refused.
    const int port = typed->trimmed().toInt(&ok);
    if (!ok || port < 1024 || port > 65535) {
        m_dialogs.notice("\"" + typed->trimmed() + "\" is no port from 1024 to 65535.");
        return;
    }
    m_livePort = quint16(port);
    // A running page moves to the new port at once.
    if (m_liveResults && m_liveResults->isRunning()) {
        // Stopping first makes LiveResults1Click start the server again, now on the new
        // m_livePort.
        m_liveResults->stop();
        LiveResults1Click();
    }
}

void TForm1::AwardsPresentation1Click()
{
    AwardsPresentation& awards = raceBoard().awards();
    if (awards.isActive()) {
        awards.leave();
        return;
    }
    // After start, an empty award order leaves the presentation at once and tells the operator
    // why.
    awards.start();
    if (awards.order().isEmpty()) {
        awards.leave();
        m_dialogs.notice("There are no awards to present yet: no competing racer has a result.");
        return;
    }
    // The ceremony is for the hall: the display comes up if it is not showing.
    if (!m_audience)
        AudienceDisplay1Click();
}

void TForm1::RevealAward1Click()
{
    raceBoard().awards().revealNext();
}

void TForm1::showAwardsState()
{
    const AwardsPresentation& awards = raceBoard().awards();
    AwardsPresentation1->setChecked(awards.isActive());
    // F9 stays enabled only while awards are active and some are still unrevealed.
    RevealAward1->setEnabled(awards.isActive() && awards.revealedCount() < awards.order().size());
    if (!awards.isActive()) {
        statusBar()->clearMessage();
        return;
    }
    const int shown = awards.revealedCount();
    const int total = int(awards.order().size());
    if (shown >= total) {
        statusBar()->showMessage(QString("Awards: all %1 presented.").arg(total));
        return;
    }
    // Example: with 5 awards and 2 revealed, the status reads "Awards: 2 of 5 presented. Next
    // (F9): ..." for the award at index 2. simplified() folds the spaces left by an empty title or
    // place text.
    const Award& next = awards.order().at(shown);
    statusBar()->showMessage(QString("Awards: %1 of %2 presented. Next (F9): %3 %4 - %5")
                                 .arg(shown)
                                 .arg(total)
                                 .arg(next.title, next.placeText, next.winnerName())
                                 .simplified());
}

void TForm1::showLiveResultsState()
{
    const bool running = m_liveResults && m_liveResults->isRunning();
    LiveResults1->setChecked(running);
    // The status label is created only on the first start. Until then, a stopped server just
    // clears the Setup page's address and the QR code. Once created, the label stays and is
    // emptied on stop.
    if (!lLiveResults) {
        if (!running) {
            Setup->showLiveAddress(QString(), QString());
            showAudienceQrCode();
            return;
        }
        lLiveResults = new QLabel(this);
        lLiveResults->setObjectName("lLiveResults");
        lLiveResults->setTextInteractionFlags(Qt::TextSelectableByMouse);
        statusBar()->addPermanentWidget(lLiveResults, 1);
    }
    lLiveResults->setText(running ? "Live results for phones on this network: " + m_liveResults->address()
                                  : QString());
    // Setup gets both the full status text and the bare address; both are empty when stopped.
    Setup->showLiveAddress(lLiveResults->text(), running ? m_liveResults->address() : QString());
    showAudienceQrCode();
}

void TForm1::showAudienceQrCode()
{
    if (!m_audience)
        return;
    const bool running = m_liveResults && m_liveResults->isRunning();
    // The QR view is made once and becomes the display's corner widget. It is hidden rather than
    // removed when live results stop or the option is unticked.
    auto* code = qobject_cast<QrCodeView*>(m_audience->cornerWidget());
    if (!running || !AudienceQrCode1->isChecked()) {
        if (code)
            code->hide();
        return;
    }
    if (!code) {
        code = new QrCodeView;
        code->setObjectName("qrAudienceAddress");
        // The address under the code must read on the display's dark ground.
        QPalette p = code->palette();
        p.setColor(QPalette::WindowText, Qt::white);
        code->setPalette(p);
        m_audience->setCornerWidget(code);
    }
    code->setText(m_liveResults->address());
    code->show();
}
