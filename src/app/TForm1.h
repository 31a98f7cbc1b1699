#pragma once

#include <QMainWindow>

class Dialogs;
class HintController;
class QAction;
class QMenu;
class QProgressBar;
class QTabWidget;
class QTimer;
class RaceSession;
class SetupScreen;
class EntriesScreen;
class RaceScreen;
class ReportsScreen;
class ReRaceScreen;
class HiddenScreen;

// The main window: every screen is a tab of the page control `Z`; the file menu works on whole races.
class TForm1 : public QMainWindow
{
    Q_OBJECT
public:
    TForm1(RaceSession& session, Dialogs& dialogs, QWidget* parent = nullptr);

    static constexpr const char* kCaptionPrefix = "Korvex II - Heatkeeper - ";

    // Opens the race named last, or "Pinewood".
    void Initialize();
    void CloseRaceTables();
    // Shows or hides pop-up hints program-wide.
    void applyHints();

    QTabWidget* Z = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QTimer* Timer1 = nullptr;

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

    SetupScreen* Setup = nullptr;
    EntriesScreen* Entries = nullptr;
    RaceScreen* Race = nullptr;
    ReportsScreen* Reports = nullptr;
    ReRaceScreen* ReRace = nullptr;
    HiddenScreen* Hidden = nullptr;

    HintController* hints() const { return m_hints; }

public slots:
    void FileOpenClick();
    void FileSaveAsClick();
    void FileDeleteClick();
    void Exit1Click();
    void showSetupTab();
    void restoreFromSecondStart();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenu();
    void updateCaption();
    QAction* addItem(QMenu* menu, const char* name, const QString& caption);

    RaceSession& m_session;
    Dialogs& m_dialogs;
    HintController* m_hints = nullptr;
    bool m_shuttingDown = false;
};
