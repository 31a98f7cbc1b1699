#pragma once

#include "ScreenContext.h"
#include "operations/ReRacing.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

// The "Re-Race" tab of the main window: a result already accepted is voided and the car runs
// that lane again, or a faulty lane loses every result and goes out of use.
class ReRaceScreen : public QWidget
{
    Q_OBJECT
public:
    ReRaceScreen(const ScreenContext& context, QWidget* parent = nullptr);
    ~ReRaceScreen() override;

    static constexpr const char* kNewRunHint =
        "Delete the previous result and add\nthis car number-lane to a new heat.";
    static constexpr const char* kClearResultHint =
        "Removes result without creating new heat.\nCan be used to kill a bad lane for many cars.";
    static constexpr const char* kCaption = "Re-Race";
    static constexpr const char* kNewRunCaption = "ReRace Car";
    static constexpr const char* kNoHeatsText = "No heats have been run, there is nothing to re-run.";
    static constexpr const char* kClearResultCaption = "Clear All Lane        Results";
    static constexpr const char* kHelpText =
        "This screen allows existing heat results to\n  be voided and re-run. Only a Car that is Running\n"
        "  and only a Lane run by that Car may be entered.\n\nNew Heats will be added to the existing "
        "Heat\n  Schedule or a Heat Schedule will be created.\n\nRacer information including Lanes Run is "
        "provided\n  once the Car Number is known. Repeated Lane\n  Numbers indicate multiple Sets in Set "
        "order.\n\nClick the ReRace Car button to erase the\n  old result and create the new heat.\n\nShow "
        "All Heats will show any heats not yet run\n  as well as any newly created heat or heats.\n\nClear "
        "All Lane x Results will delete the result but\n  not create new heats. It is intended to allow "
        "the\n  elimination from the results of one faulty lane\n  run by many but perhaps not all racers.";
    // Where the lane box sits on its button: in the gap of the caption.
    static constexpr int kLaneRemoveLeft = 144;
    static constexpr int kLaneRemoveTop = 6;

    QLabel* Label30 = nullptr;
    QLabel* Label31 = nullptr;
    QLabel* Label32 = nullptr;
    QLabel* Label33 = nullptr;
    QLabel* Image5 = nullptr;
    QPushButton* bShowHeats = nullptr;
    QPushButton* HelpReRace = nullptr;
    QLineEdit* eCarNum = nullptr;
    QLineEdit* eLaneNum = nullptr;
    QLabel* lReRaceName = nullptr;
    QLabel* lReRaceGroup = nullptr;
    QLabel* lReRaceLanes = nullptr;
    QPushButton* bNewRun = nullptr;
    QPushButton* bRRClearResult = nullptr;
    QLineEdit* eLaneRemove = nullptr;

    const ReRacing& reRacing() const { return m_reRacing; }

signals:
    // "Show All Heats" found nothing scheduled and the operator wants the heat order created
    // now: the race page's "Create Heat Order" does it.
    void createHeatOrderRequested();

public slots:
    // The page is being shown.
    void ReRaceShow();
    // Leaving the car or lane box.
    void SetRRCaptions();
    void bRRAddHeatClick();
    // The button, and leaving the lane box on it.
    void bRRClearResultClick();
    void bShowHeatsClick();
    void HelpReRaceClick();
    void ReRaceResize();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The two boxes as typed and what re-racing makes of them.
    struct Entry
    {
        QString car;
        QString lane;
        ReRacing::Check check;
    };
    // Checks the boxes and tells the operator why an entry is refused.
    Entry checkEntry() const;
    static QStringList refusalTexts(const Entry& e);
    static QString removeLaneQuestion(const QString& lane);
    bool SetRRCaption();
    void showEntry(const Entry& e);
    void clearEntry();
    bool filterEvent(QObject* watched, QEvent* event);

    const ScreenContext m_ctx;
    ReRacing m_reRacing;
    // The screen itself moves the focus or asks a question: no box is being left by the operator.
    bool m_refocusing = false;
};
