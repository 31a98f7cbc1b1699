#pragma once

#include "ScreenContext.h"
#include "widgets/UpDown.h"

#include <QWidget>
#include <array>

class CategoryNameGrid;
class QButtonGroup;
class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;
class QrCodeView;
struct RaceState;

// The "Setup" tab: the timer's tie window, end time and announcement style, the lanes in use,
// the three grouping names, the hints switch and two concealed service functions.
class SetupScreen : public QWidget
{
    Q_OBJECT
public:
    SetupScreen(const ScreenContext& context, QWidget* parent = nullptr);
    ~SetupScreen() override;

    // The live results page while it is served: a line about it and the address its QR code
    // holds; empty hides them.
    void showLiveAddress(const QString& text, const QString& address);

    static constexpr const char* kCaption = "Setup";
    static constexpr const char* kEndTimeWarning =
        "WARNING: End Times less than 4 seconds may not allow\n"
        "  all cars to finish before the heat ends. See Setup Help.";
    static constexpr const char* kNoLanesText = "No lanes checked not allowed.";

    QLabel* Label19 = nullptr;
    QLabel* Label20 = nullptr;

    QFrame* PanelTimes = nullptr;
    QLabel* Label24 = nullptr;
    QLabel* Label25 = nullptr;
    QLabel* LTieTime = nullptr;
    UpDown* UDTieTime = nullptr;
    QLabel* Label26 = nullptr;
    QLabel* LEndTime = nullptr;
    UpDown* UDEndTime = nullptr;

    QFrame* PanelAnnounce = nullptr;
    QLabel* Label21 = nullptr;
    QRadioButton* RBLanesOnly = nullptr;
    QRadioButton* RBLanesWinner = nullptr;
    QRadioButton* RBLanesTimes = nullptr;
    QRadioButton* RBLanesDiff = nullptr;
    QRadioButton* RBNone = nullptr;
    QPushButton* AudTest = nullptr;
    // Shown while the timer's values have replaced some of the race's.
    QPushButton* BSendRaceValues = nullptr;

    QLabel* RLLanes = nullptr;
    QFrame* PanelLanesUsed = nullptr;
    std::array<QCheckBox*, 6> XLane{}; // XLane1 .. XLane6
    QLabel* LblConnection = nullptr;
    QLabel* lLiveAddress = nullptr;
    QrCodeView* qrLiveAddress = nullptr;

    QLabel* Label23 = nullptr;
    QFrame* PanelNames = nullptr;
    ::CategoryNameGrid* CategoryNameGrid = nullptr;
    QPushButton* HelpSetup = nullptr;
    QCheckBox* cbShowHint = nullptr;
    QLabel* Image4 = nullptr;
    QLabel* lUnHide = nullptr;

public slots:
    // Showing the tab: looks for the timer, recounts, applies the grouping names.
    void SetupShow();
    // Leaving the tab: warns about an end time too short for every car to finish.
    void SetupExit();
    // The grouping names of the open race go to every screen and report that shows them.
    void CategoryNameGridExit();
    void cbShowHintClick();
    void Image4DblClick();
    void HelpSetupClick();

    void UDTieTimeClick(UpDown::Button button);
    void UDEndTimeClick(UpDown::Button button);
    // With no sender the style in effect is only sent to the timer again.
    void RBAnnounceClick(QObject* sender);
    void AudTestClick();
    // The race's values the timer's reply replaced go back to the race and to the timer.
    void BSendRaceValuesClick();
    // Derives the lanes in use from the lane boxes (when they can be changed at all).
    void PanelLanesUsedClick();
    void lUnHideDblClick();

    // The race progress decides whether the lane boxes can be changed.
    void applyProgress(const RaceState& state);
    // The timer's own settings were read back.
    void showTimerSettings();
    // A race's stored settings were applied; laneBits are its stored lanes.
    void applyRaceSettings(int laneBits);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool filterEvent(QObject* watched, QEvent* event);
    void buildTimes();
    void buildAnnounce();
    void buildLanes();
    void buildNames();
    void showTieTime();
    void showEndTime();
    void checkStyleButton(int style);
    bool laneBoxEnabled(int k) const;
    void deriveLanesUsed();
    // Lanes whose box can be used (and, with tickedOnly, is ticked), bit k-1 = lane k.
    int laneBoxMask(bool tickedOnly) const;
    // The boxes' choice of lanes is used; false when the boxes offer no choice.
    bool useLaneBoxes(bool timerConnected);
    void tickLanes(int mask);
    void storeSettings();
    void loadGroupingNames();
    // The lane boxes as the race progress and the timer allow them now.
    void refreshLaneBoxes();

    const ScreenContext m_ctx;
    QButtonGroup* m_styles = nullptr;
    bool m_inLanesClick = false;
    bool m_inSetupShow = false; // its own recount follows the search
};
