#pragma once

#include "ScreenContext.h"
#include "operations/RaceBoard.h"

#include <QList>
#include <QWidget>
#include <memory>

class QGridLayout;
class QLabel;
class QScreen;
class RaceHeat;

// The second window for the projector or TV: the heat on the track, the last results, the cars on
// deck and the top of the standings, in type sized to the screen. It follows the race board and
// never takes the keyboard: the operator keeps the main window.
class AudienceDisplay : public QWidget
{
    Q_OBJECT
public:
    static constexpr int LaneRows = 6;
    static constexpr int ResultRows = 8; // unreadable lines can add rows to a heat
    static constexpr int StandingRows = 8;

    // Follows the board when one is given (the live results page shares it), otherwise one of its
    // own on the heat the race page runs.
    AudienceDisplay(const ScreenContext& context, RaceHeat& heat, RaceBoard* board = nullptr);
    ~AudienceDisplay() override;

    // Full screen on that screen; in a window of its own when it is the main window's screen,
    // so the operator is never covered.
    void showOn(QScreen* screen, const QWidget* operatorWindow);
    // Shows the board's latest snapshot.
    void refresh();
    // Shows that state of the race until the board changes again.
    void showSnapshot(const RaceBoard::Snapshot& s);

    QLabel* lRaceTitle = nullptr;
    QLabel* lRecord = nullptr;
    QLabel* lTrackTitle = nullptr;
    QLabel* lResultsTitle = nullptr;
    QLabel* lDeckTitle = nullptr;
    QLabel* lStandingsTitle = nullptr;

    // The cells of a panel: "track", "results", "deck" or "standings"; row from 1.
    QStringList rowTexts(const QString& panel, int row) const;

signals:
    // The window was closed from its frame; nothing else changes.
    void closed();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct Panel
    {
        QString name;
        QList<QList<QLabel*>> cells;
    };

    QWidget* buildPanel(Panel& panel, QLabel** title, const QString& objectName, int rows,
                        const QList<int>& stretch);
    void fill(Panel& panel, int row, const QStringList& texts);
    void setFonts();

    const ScreenContext m_ctx;
    std::unique_ptr<RaceBoard> m_ownBoard;
    RaceBoard* m_board = nullptr;
    Panel m_track;
    Panel m_results;
    Panel m_deck;
    Panel m_standings;
};
