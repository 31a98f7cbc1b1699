#pragma once

#include "screens/ScreenContext.h"
#include "screens/Shell.h"
#include "web/LiveResultsServer.h"

#include <QMainWindow>
#include <QStringList>
#include <memory>

class Dialogs;
class PortMemory;
class RaceRecalculation;
class TimerLink;
class TSplashScreen;
class HintController;
class QAction;
class QMenu;
class QProgressBar;
class QTabWidget;
class RaceSession;
class SetupScreen;
class EntriesScreen;
class RaceScreen;
class ReportsScreen;
class ReRaceScreen;
class HiddenScreen;
class AudienceDisplay;
class QLabel;
class RaceBoard;
class GuideWindow;

// The main window: every screen is a tab of the page control `Z`; the file menu works on whole races.
class TForm1 : public QMainWindow, public Shell
{
    Q_OBJECT
public:
    TForm1(RaceSession& session, Dialogs& dialogs, QWidget* parent = nullptr);
    ~TForm1() override;

    RaceSession& session() { return m_session; }
    Dialogs& dialogs() { return m_dialogs; }
    TimerLink& timer() { return *m_timer; }
    RaceRecalculation& recalc() { return *m_recalc; }
    TSplashScreen* splash() const { return m_splash; }
    // The splash window serves the timer search and the opening of a race.
    void setSplash(TSplashScreen* splash);

    // Derives the race progress again and shows it everywhere (the screens apply their parts).
    void CaptionCalculate() override;

    // The shell the screens use.
    void showPage(Page page, const QString& focus = QString()) override;
    Page currentPage() const override;
    bool isPageShown(Page page) const override;
    void setPageShown(Page page, bool shown) override;
    QWidget* window() override { return this; }
    void beginBusy(bool cursor, bool window) override;
    void endBusy(bool cursor, bool window) override;
    void progressStart(int maximum) override;
    void progressAdvance(int steps) override;
    void progressHide() override;

    // Opens the race named last, or "Pinewood".
    void Initialize();
    void CloseRaceTables();
    // Shows or hides pop-up hints program-wide.
    void applyHints() override;

    QTabWidget* Z = nullptr;
    QProgressBar* ProgressBar = nullptr;

    QMenu* File1 = nullptr;
    QAction* FileOpen = nullptr;
    QAction* ImportRacerData1 = nullptr;
    QAction* SaveCurrentData1 = nullptr;
    QAction* FileSaveAs = nullptr;
    QAction* FileClearHeatData = nullptr;
    QAction* FileClearThisPeriodOnly = nullptr;
    QAction* FileRepairData = nullptr;
    QAction* JoinData1 = nullptr;
    QAction* FileDelete = nullptr;
    QAction* CreateTextLog1 = nullptr;
    QAction* Exit1 = nullptr;
    QAction* Help1 = nullptr;
    QAction* About = nullptr;
    QAction* GettingStarted = nullptr;
    QMenu* Audience1 = nullptr;
    QAction* AudienceDisplay1 = nullptr;
    QMenu* AudienceScreen1 = nullptr;
    QAction* LiveResults1 = nullptr;
    QAction* LiveResultsPort1 = nullptr;
    QAction* AudienceQrCode1 = nullptr; // the live page's QR code in a corner of the display
    QAction* AwardsPresentation1 = nullptr;
    QAction* RevealAward1 = nullptr; // one key while the awards are presented
    QLabel* lLiveResults = nullptr;  // the live page's address, in the status bar while it runs
    QLabel* lTimerValues = nullptr;  // which of the race's values the timer's replaced, old → new
    QLabel* lTimerPort = nullptr;    // the timer's port, or that it is not connected, in the status bar

    SetupScreen* Setup = nullptr;
    EntriesScreen* Entries = nullptr;
    RaceScreen* Race = nullptr;
    ReportsScreen* Reports = nullptr;
    ReRaceScreen* ReRace = nullptr;
    HiddenScreen* Hidden = nullptr;

    HintController* hints() const { return m_hints; }

    static constexpr int kAboutTicks = 100;
    static QString gettingStartedMissingText(const QString& folder);
    // "COM 1 (/dev/ttyUSB0)" while the timer is connected, else empty.
    QString timerPortName() const;
    // "Korvex II on COM 1 (/dev/ttyUSB0)" or "Korvex II not connected".
    QString timerPortText() const;
    // What About shows of this program: version, data folder, timer port, live page address.
    QStringList aboutFacts() const;
    // The guide shown inside the program; null until Getting Started needed it.
    GuideWindow* guide() const { return m_guide; }

public slots:
    void FileOpenClick();
    void FileRepairDataClick();
    void FileClearHeatDataClick();
    void FileClearThisPeriodOnlyClick();
    void CreateTextLog1Click();
    void JoinData1Click();
    void ImportRacerData1Click();
    // Leaving the entry screen: the racer being edited is stored, incomplete racers go, all is recalculated.
    void EntriesExit();
    void FileSaveAsClick();
    void FileDeleteClick();
    void Exit1Click();
    // The splash window for a few seconds, with what it last showed of the timer.
    void AboutClick();
    // The getting-started document of the data folder, in the desktop's word processor, or the
    // guide inside the program when no program takes it.
    void GettingStartedClick();
    void showSetupTab();
    void restoreFromSecondStart();
    // The audience display: opened on the screen remembered with the race, or closed.
    void AudienceDisplay1Click();
    // A screen picked for the audience display: remembered, and the display moves there.
    void AudienceScreenClick(int screenNumber);
    // The live results page on the local network: started or stopped.
    void LiveResults1Click();
    void LiveResultsPort1Click();
    // The awards ceremony on the audience display and the live page: begun (none revealed yet) or
    // ended, back to the race.
    void AwardsPresentation1Click();
    // The next award, on the audience display and the live page.
    void RevealAward1Click();
    // Every page change: ends a heat wait, recounts, hides the splash/About window.
    void ZChange(int index);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenu();
    // The end of the session: from here on the screens and the window react to nothing.
    void stopReacting();
    void updateCaption();
    QAction* addItem(QMenu* menu, const char* name, const QString& caption);
    QWidget* pageWidget(Page page) const;
    void buildAudienceMenu();
    void listAudienceScreens();
    RaceBoard& raceBoard();
    void showLiveResultsState();
    // The QR code of the live page in the display's corner while the page runs, unless hidden.
    void showAudienceQrCode();
    // Tells the operator, and only the operator, what the next reveal will show.
    void showAwardsState();
    void showTimerPort();
    void showGuide();

    RaceSession& m_session;
    Dialogs& m_dialogs;
    std::unique_ptr<PortMemory> m_portMemory;
    TimerLink* m_timer = nullptr;
    RaceRecalculation* m_recalc = nullptr;
    std::unique_ptr<ScreenContext> m_context;
    int m_busyCursor = 0;
    int m_busyWindow = 0;
    TSplashScreen* m_splash = nullptr;
    HintController* m_hints = nullptr;
    bool m_shuttingDown = false;
    int m_currentTab = 0; // the tab shown before a change of tab
    // Made when first asked for; destroyed in this order before the screens they follow.
    std::unique_ptr<RaceBoard> m_board;
    std::unique_ptr<LiveResultsServer> m_liveResults;
    std::unique_ptr<AudienceDisplay> m_audience;
    quint16 m_livePort = LiveResultsServer::DefaultPort;
    GuideWindow* m_guide = nullptr;
};
