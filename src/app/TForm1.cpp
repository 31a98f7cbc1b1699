#include "TForm1.h"

#include "DocumentOpener.h"
#include "EnterAsTab.h"
#include "HintController.h"
#include "TSplashScreen.h"
#include "core/BusyGuard.h"
#include "core/Dialogs.h"
#include "core/HkError.h"
#include "operations/GroupTablePortMemory.h"
#include "operations/HeatDataClearing.h"
#include "operations/RaceJoin.h"
#include "operations/RaceRecalculation.h"
#include "operations/RaceSession.h"
#include "operations/RacerImport.h"
#include "racing/TimerLaneFacts.h"
#include "screens/EntriesScreen.h"
#include "screens/HiddenScreen.h"
#include "screens/RaceScreen.h"
#include "screens/ReRaceScreen.h"
#include "screens/ReportsScreen.h"
#include "screens/SetupScreen.h"
#include "standings/Standings.h"
#include "store/DataFolder.h"
#include "store/TextLogs.h"
#include "timer/TimerLink.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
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
    m_timer = new TimerLink(dialogs, *m_portMemory, {}, this);
    m_timer->bindSettings(&m_session.settings());
    m_recalc = new RaceRecalculation(session, this);
    m_session.setBusyIndicator(this);
    m_timer->setBusyIndicator(this);
    m_context = std::make_unique<ScreenContext>(ScreenContext{session, *m_recalc, *m_timer, dialogs, *this});

    setObjectName("Form1");
    setWindowTitle(" ");
    setMinimumSize(640, 480);
    resize(1024, 700);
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

    m_hints = new HintController(this);
    new EnterAsTab(this, Z);

    connect(&m_session, &RaceSession::raceNameChanged, this, &TForm1::updateCaption);
    connect(&m_session, &RaceSession::showPageRequested, this, [this](Page page) { showPage(page); });
    connect(&m_session, &RaceSession::settingsApplied, this, [this] {
        CreateTextLog1->setChecked(m_session.settings().textLogs);
        applyHints();
    });
    // Opening a race ends with the full recalculation, which shows the Setup tab.
    connect(&m_session, &RaceSession::raceOpened, this,
            [this] { m_recalc->recalculate(RaceRecalculation::Sender::None); });
    connect(m_recalc, &RaceRecalculation::recalculated, this, &TForm1::CaptionCalculate);
    connect(Z, &QTabWidget::currentChanged, this, &TForm1::ZChange);
    // What one page offers and another carries out.
    connect(Race, &RaceScreen::scheduleButtonChanged, Reports, &ReportsScreen::showScheduleButton);
    connect(Reports, &ReportsScreen::createHeatOrderRequested, Race, &RaceScreen::btCreateRunsClick);
    connect(ReRace, &ReRaceScreen::createHeatOrderRequested, Race, &RaceScreen::btCreateRunsClick);

    connect(m_timer, &TimerLink::windowCaptionChanged, this, &QWidget::setWindowTitle);
    connect(m_timer, &TimerLink::searchFinished, this, [this] {
        raise();
        activateWindow();
    });
}

TForm1::~TForm1()
{
    // Taking the window down sends focus and page changes: none may reach a half-destroyed
    // window or store anything. A close has stored what was typed; without one nothing is.
    stopReacting();
    m_session.setBusyIndicator(nullptr);
    m_timer->setBusyIndicator(nullptr);
}

void TForm1::stopReacting()
{
    Entries->shutDown();
    disconnect(Z, nullptr, this, nullptr);
    disconnect(&m_session, nullptr, this, nullptr);
    disconnect(m_recalc, nullptr, this, nullptr);
    disconnect(m_timer, nullptr, this, nullptr);
}

void TForm1::setSplash(TSplashScreen* splash)
{
    m_splash = splash;
    connect(m_timer, &TimerLink::searchCaptionChanged, splash, &QWidget::setWindowTitle);
    connect(m_timer, &TimerLink::searchShown, splash, [splash](bool visible) {
        splash->setVisible(visible);
        if (visible)
            splash->repaint();
    });
    connect(m_timer, &TimerLink::firmwareVersionRead, splash->Label4, &QLabel::setText);
    connect(m_timer, &TimerLink::portStatusChanged, splash->Label5, &QLabel::setText);
    connect(&m_session, &RaceSession::splashRequested, splash, &QWidget::setVisible);
}

void TForm1::CaptionCalculate()
{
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

    Help1 = bar->addAction("  &Help  ");
    Help1->setObjectName("Help1");
    Help1->setEnabled(false);
    Help1->setVisible(false);
    About = bar->addAction("  &About  ");
    About->setObjectName("About");
    About->setCheckable(true);
    GettingStarted = bar->addAction("&Getting Started");
    GettingStarted->setObjectName("GettingStarted");

    connect(FileOpen, &QAction::triggered, this, &TForm1::FileOpenClick);
    connect(FileSaveAs, &QAction::triggered, this, &TForm1::FileSaveAsClick);
    connect(FileDelete, &QAction::triggered, this, &TForm1::FileDeleteClick);
    connect(FileRepairData, &QAction::triggered, this, &TForm1::FileRepairDataClick);
    connect(FileClearHeatData, &QAction::triggered, this, &TForm1::FileClearHeatDataClick);
    connect(FileClearThisPeriodOnly, &QAction::triggered, this, &TForm1::FileClearThisPeriodOnlyClick);
    connect(CreateTextLog1, &QAction::triggered, this, &TForm1::CreateTextLog1Click);
    connect(JoinData1, &QAction::triggered, this, &TForm1::JoinData1Click);
    connect(ImportRacerData1, &QAction::triggered, this, &TForm1::ImportRacerData1Click);
    connect(Exit1, &QAction::triggered, this, &TForm1::Exit1Click);
    connect(About, &QAction::triggered, this, &TForm1::AboutClick);
    connect(GettingStarted, &QAction::triggered, this, &TForm1::GettingStartedClick);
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
    if (!HeatDataClearing::startOver(*m_recalc))
        return;
    CaptionCalculate();
    emit m_recalc->onDeckLaneTextsCleared();
    showSetupTab();
}

void TForm1::FileClearThisPeriodOnlyClick()
{
    Race->settleHeat();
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
    if (!m_splash)
        return;
    BusyGuard busy(this);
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

QString TForm1::gettingStartedUnopenedText(const QString& file)
{
    return "No program on this computer opens " + QDir::toNativeSeparators(file) +
           ".\nInstall a word processor that reads rich text (.rtf) documents.";
}

void TForm1::GettingStartedClick()
{
    const DataFolder& folder = m_session.folder();
    if (!folder.exists(DataFolder::gettingStartedFile())) {
        m_dialogs.notice(gettingStartedMissingText(folder.path()));
        return;
    }
    const QString file = folder.resolve(DataFolder::gettingStartedFile());
    if (!DocumentOpener::open(file))
        m_dialogs.notice(gettingStartedUnopenedText(file));
}

void TForm1::closeEvent(QCloseEvent* event)
{
    if (!m_shuttingDown) {
        m_shuttingDown = true;
        m_timer->stopWaiting();
        try {
            if (m_session.store().isOpen()) {
                // A heat on the track is paused; results on screen are offered for acceptance.
                Race->settleHeat();
                EntriesExit();
                m_session.StoreUserSettings();
            }
        } catch (const HkError& e) {
            // Report it, but a failed store must not keep the operator from leaving.
            m_dialogs.critical(e.message());
        }
        // What was typed is stored: the focus leaving as the window hides stores nothing again.
        stopReacting();
    }
    event->accept();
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
    return Setup;
}

void TForm1::showPage(Page page, const QString& focus)
{
    QWidget* w = pageWidget(page);
    Z->setCurrentWidget(w);
    if (focus.isEmpty())
        return;
    if (auto* control = w->findChild<QWidget*>(focus))
        control->setFocus();
}

Page TForm1::currentPage() const
{
    for (Page p : {Page::Setup, Page::Entries, Page::Race, Page::Reports, Page::ReRace, Page::Hidden})
        if (Z->currentWidget() == pageWidget(p))
            return p;
    return Page::Setup;
}

bool TForm1::isPageShown(Page page) const
{
    return Z->isTabVisible(Z->indexOf(pageWidget(page)));
}

void TForm1::setPageShown(Page page, bool shown)
{
    const int index = Z->indexOf(pageWidget(page));
    Z->setTabVisible(index, shown);
    Z->setTabEnabled(index, shown);
}

void TForm1::beginBusy(bool cursor, bool window)
{
    if (cursor && m_busyCursor++ == 0)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    if (window && m_busyWindow++ == 0)
        setEnabled(false);
}

void TForm1::endBusy(bool cursor, bool window)
{
    if (window && m_busyWindow > 0 && --m_busyWindow == 0)
        setEnabled(true);
    if (cursor && m_busyCursor > 0 && --m_busyCursor == 0)
        QApplication::restoreOverrideCursor();
}

void TForm1::progressStart(int maximum)
{
    ProgressBar->setMaximum(std::max(1, maximum));
    ProgressBar->setValue(0);
    ProgressBar->show();
}

void TForm1::progressAdvance(int steps)
{
    ProgressBar->setValue(std::min(ProgressBar->maximum(), ProgressBar->value() + steps));
}

void TForm1::progressHide()
{
    ProgressBar->hide();
}

void TForm1::restoreFromSecondStart()
{
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}
