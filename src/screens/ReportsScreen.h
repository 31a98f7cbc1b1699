#pragma once

#include "ScreenContext.h"
#include "standings/AverageRecord.h"

#include <QWidget>
#include <array>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QSpinBox;

// The "Reports" tab: the racer lists, the heat schedule and the result reports, the printer
// choices, and the record and lane averages.
class ReportsScreen : public QWidget
{
    Q_OBJECT
public:
    ReportsScreen(const ScreenContext& context, QWidget* parent = nullptr);

    static constexpr const char* kCaption = "Reports";
    static constexpr const char* kHint = "Display or Print reports.";
    // The hints of the printer and team-page buttons, each shared with its label.
    static constexpr const char* kPrinterHint =
        "Slow Printer - Eliminates row shading to speed printing.\nFast Printer - Prints row shading for "
        "easier reading.";
    static constexpr const char* kTeamPageHint =
        "Yes - Forces a new page for each team.\nNo - Use for Teams with only a few members.";
    static constexpr const char* kHelpText =
        "         Click any Button to see a report.\n\nRe-sizing, Saving and Printing are done from the\n  "
        "report using standard Windows icons.\n\nCar Number and Name Reports show All racers.\n-# moved left "
        "means the Racer is not Running.\nOther Reports show only Running racers.\n\nPrinter Style:\n  Fast "
        "Printer uses colors and shading.\n  Slow Printer uses plain black print only.\n\nTeamPerPage:\n  "
        "Yes "
        "starts each team on a new page.\n  No saves paper for small teams.";
    // The largest and smallest point size of the lane averages line, which shrinks to fit.
    static constexpr int kLaneLinePoints = 11;
    static constexpr int kLaneLineMinPoints = 6;

    QLabel* Label6 = nullptr;
    QLabel* Label16 = nullptr;
    QLabel* Image2 = nullptr;
    QPushButton* HelpReports = nullptr;

    QFrame* Panel4 = nullptr;
    QLabel* Label14 = nullptr;
    QPushButton* BCarNum = nullptr;
    QPushButton* BName = nullptr;
    QPushButton* bRePrint = nullptr;

    QFrame* Panel5 = nullptr;
    QLabel* Label22 = nullptr;
    QPushButton* RepSpeed = nullptr;
    QPushButton* RepDetail = nullptr;

    QFrame* Panel3 = nullptr;
    QLabel* Label37 = nullptr;
    std::array<QPushButton*, 3> RepTeam{}; // RepTeam1 .. RepTeam3

    QFrame* Panel2 = nullptr;
    QLabel* Label36 = nullptr;
    QLabel* Label8 = nullptr;
    QPushButton* BtPrinter = nullptr;
    QLabel* Label35 = nullptr;
    QPushButton* btTeamPage = nullptr;

    // The awards: the sheet, the certificates, and the race's award choices.
    static constexpr const char* kAwardsHint = "Display/Print the awards and the certificates.";
    static constexpr const char* kAwardPlacesHint = "How many places get an award, overall and in each team.";
    static constexpr const char* kAwardGroupingHint = "The teams whose racers get places of their own.";
    static constexpr const char* kOneAwardHint =
        "A racer with an overall award leaves the team award to the next racer of the team.";
    QFrame* PanelAwards = nullptr;
    QLabel* LabelAwards = nullptr;
    QPushButton* RepAwards = nullptr;
    QPushButton* RepCertificates = nullptr;
    QLabel* lAwardPlaces = nullptr;
    QSpinBox* seAwardPlaces = nullptr;
    QLabel* lAwardGrouping = nullptr;
    QComboBox* cbAwardGrouping = nullptr; // "None", then the three category names
    QCheckBox* cbOneAwardPerRacer = nullptr;

    QLabel* lLaneAvgA = nullptr;
    QLabel* lLaneAvgB = nullptr;
    QLabel* lRecord = nullptr;

signals:
    // The operator wants the heat order created now: the race page's "Create Heat Order" does it.
    void createHeatOrderRequested();

public slots:
    // The racer list by car number (sender BCarNum) or by name.
    void Report(QObject* sender);
    // The heats scheduled and not yet run; with none, offers to create them.
    void bRePrintClick();
    // The results in speed order, and with every heat.
    void RepSpeedClick();
    void RepDetailClick();
    // The team report of category 1, 2 or 3 by the button clicked; any other sender gives 3.
    void RepTeamClick(QObject* sender);
    void RepTeam1Click();
    void RepTeam2Click();
    void RepTeam3Click();
    void RepAwardsClick();
    void RepCertificatesClick();
    // Stores the award choices shown with the race at once.
    void awardChoicesChanged();
    void PrinterClick();
    void btTeamPageClick();
    void HelpReportsClick();

    // The schedule button follows a scheduling run.
    void showScheduleButton(const QString& caption, bool enabled);
    void showAverageRecord(const AverageRecord& record);
    void showCategoryNames(const QStringList& names);
    // The opened race's printer style and team-per-page choice.
    void applyRaceSettings();
    // The opened race's award choices.
    void showAwardChoices();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    static QString printerCaption(bool fastPrinter);
    static QString teamPageCaption(bool teamPerPage);
    void buildRacers();
    void buildResults();
    void buildTeams();
    void buildPrinter();
    void buildAwards();
    void fitLaneLine();
    void storeSettings();

    const ScreenContext m_ctx;
};
