#pragma once

#include "ScreenContext.h"
#include "operations/Page.h"
#include "standings/StandingsModel.h"
#include "store/RacerBrowser.h"
#include "widgets/RecordNavigator.h"

#include <QStringList>
#include <QWidget>
#include <functional>

class GroupComboBox;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class RaceStore;
struct EntryCounts;

// The "Entries" tab: one racer at a time, typed from the keyboard at the registration desk.
// The fields are plain widgets bound to the current racer (by RecordID) and stored when a
// field is left or another racer is shown; the rules live in RacerEntryOps and RacerBrowser.
class EntriesScreen : public QWidget
{
    Q_OBJECT
public:
    EntriesScreen(const ScreenContext& context, QWidget* parent = nullptr);

    static constexpr const char* kCaption = "Entries";
    static constexpr const char* kAnotherRacerQuestion = "Enter another Racer?";
    static constexpr const char* kSetAllQuestion =
        "Yes - sets all cars running.\nNo - sets all cars NOT running.\nCancel - exits without changing.";

    // Showing the screen: counts, makes car 1 in an empty race, shows the current racer.
    void EntriesEnter();
    // Leaving the screen (and closing the program): the racer being edited is stored,
    // incomplete racers go, all is recalculated.
    void EntriesExit();
    void CountHowMany();
    // The page shown changed: arriving enters the screen, leaving stores and cleans up.
    void pageChanged(Page page);
    // The leave handler ran but the screen is still shown (an import that was cancelled or
    // failed): the screen goes on with a racer that exists.
    void resumeAfterLeave();
    // A command that closes, copies or joins the open race. Started while the screen is in
    // use, it runs after the screen's leave handler, so the race holds no half-made racer.
    void runAfterLeaving(const std::function<void()>& command);
    // The program is ending and what was typed is stored: from now on the screen reacts to
    // nothing, so taking the window down never reaches the race or a half-destroyed window.
    void shutDown();

    // The racer the screen works on (0 when none).
    qint64 currentRecordId() const { return m_browser.current(); }
    const RacerBrowser& browser() const { return m_browser; }

    QLabel* Label15 = nullptr;
    QLabel* Label12 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* EditCAR_NUM = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* EditFIRST = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* EditLAST = nullptr;
    QLabel* LabelGroup1 = nullptr;
    QLabel* LabelGroup2 = nullptr;
    QLabel* LabelGroup3 = nullptr;
    GroupComboBox* ComboGroup1 = nullptr;
    GroupComboBox* ComboGroup2 = nullptr;
    GroupComboBox* ComboGroup3 = nullptr;
    QLabel* Label11 = nullptr;
    QLineEdit* EditMISC = nullptr;
    QLabel* LRunSel = nullptr;
    QCheckBox* CBRunning = nullptr;
    QLabel* Label27 = nullptr;
    RecordNavigator* DBNavigatorAdd = nullptr;
    QLabel* Label5 = nullptr;
    RecordNavigator* DBNavigator = nullptr;
    QLabel* lEntries = nullptr;
    QLabel* LRunVal = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label7 = nullptr;
    QRadioButton* rbCar = nullptr;
    QRadioButton* rbName = nullptr;
    QPushButton* HelpEntry = nullptr;
    QLabel* Image1 = nullptr;

    int RunningCount = 0;
    bool LastRunning = false;
    QString LastCarNumberText;
    bool AddPending = false;
    bool SpaceToggle = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool filterEvent(QWidget* w, QEvent* event);
    void buildControls();
    RaceStore& store();
    bool storeOpen();
    GroupComboBox* combo(int k) const;

    // The current racer into the fields, and the fields (all but the car number) into it.
    void showRecord();
    void postFields();
    // A change that needs the full recalculation; the racer being edited stays current.
    void recalculate(const std::function<void(RaceStore&)>& change);
    void syncCurrentCarNumber();

    void ShowRunningState();
    void EditCAR_NUMExit();
    void EditFIRSTEnter();
    void EditFIRSTExit();
    void EditGROUPExit();
    void EditKeyUp(QWidget* control, int key, Qt::KeyboardModifiers modifiers);
    void DBNavigatorBeforeAction();
    void DBNavigatorAddClick();
    void DBNavigatorAction(RecordNavigator::Button b);
    void DBNavigatorClick(RecordNavigator::Button b);
    void CBRunningClick();
    void LRunSelMouseUp();
    void Label10DblClick();
    void rbCarClick();
    void rbNameClick();
    void HelpEntriesClick();
    void addRacer();
    void FillNewRacer(int n);
    void makeFirstRacer();
    void applyTeamNames(const TeamNameLists& lists);
    void setGroupingNames(const QStringList& names);
    void showCounts(const EntryCounts& counts);
    // Leaving: the fields are stored first when they hold what the operator typed.
    void leave(bool fieldsLive);

    const ScreenContext m_ctx;
    RacerBrowser m_browser;
    qint64 m_fieldsOf = 0;   // the racer whose values the fields were filled with
    qint64 m_actionFrom = 0; // the racer shown when the last navigator action started
    bool m_firstHadPeriod = false;
    bool m_shown = false;   // the Entries tab is the current page
    bool m_showing = false; // fields being filled: no handler reacts
    bool m_refocusOnReject = false;
    bool m_labelClickFlipped = false;  // the last click on the running label flipped the racer
    bool m_labelDoubleClicked = false; // a double-click on the running label awaits its release
    bool m_shutDown = false;
};
