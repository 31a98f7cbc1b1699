#pragma once

#include "ScreenContext.h"
#include "operations/RaceBoard.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <memory>

class QLabel;
class QScreen;
class RaceHeat;

// The second window for the projector or TV: the heat on the track, the last results, the next two
// heats to stage and the top of the standings, in type sized to the screen. It follows the race
// board and never takes the keyboard: the operator keeps the main window.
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

    // A small square widget for the corner beside the standings; the display takes it over. While
    // it is hidden the standings have the whole width.
    void setCornerWidget(QWidget* widget);
    QWidget* cornerWidget() const { return m_corner; }

    QLabel* lRaceTitle = nullptr;
    QLabel* lRecord = nullptr;
    QLabel* lTrackTitle = nullptr;
    QLabel* lResultsTitle = nullptr;
    QLabel* lDeckTitle = nullptr;
    QLabel* lHoleTitle = nullptr;
    QLabel* lStandingsTitle = nullptr;

    // The awards ceremony: the award just revealed, large, and those revealed before it.
    QLabel* lAwardTitle = nullptr;
    QLabel* lAwardPlace = nullptr;
    QLabel* lAwardWinner = nullptr;
    QLabel* lAwardCar = nullptr;
    QLabel* lAwardTeam = nullptr;
    QLabel* lAwardAverage = nullptr;
    QLabel* lAwardsSoFarTitle = nullptr;
    static constexpr int AwardRows = 8;

    // The texts of a panel's row, whole even where the screen shows a name cut short: "track",
    // "results", "deck", "hole", "standings" or "awards" (those revealed before the last, the
    // latest first); row from 1.
    QStringList rowTexts(const QString& panel, int row) const;

signals:
    // The window was closed from its frame; nothing else changes.
    void closed();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A column of a panel: names take what the others leave and may be cut with "…"; every other
    // column is as wide as the widest text it can hold.
    struct Column
    {
        Qt::Alignment align;
        QStringList widest; // besides the texts shown
        bool name = false;
        bool lane = false;
    };

    struct Panel
    {
        QString name;
        QLabel* title = nullptr;
        QList<Column> columns;
        QList<QList<QLabel*>> cells;
        int rows = 0; // shown
    };

    struct Sizes;

    void buildPanel(Panel& panel, QLabel** title, const QString& objectName, int rows,
                    const QList<Column>& columns);
    void setText(QLabel* label, const QString& text);
    void fill(Panel& panel, int row, const QStringList& texts);
    void fillCars(Panel& panel, const QList<RaceBoard::Car>& cars);
    QString fullText(const QLabel* label) const { return m_texts.value(label); }
    bool isNote(const QList<QLabel*>& cells) const;

    Sizes sizesFor(int px, const QRect& area) const;
    QList<int> columnWidths(const QList<const Panel*>& group, const QFontMetrics& fm) const;
    void relayout();
    void placePanel(const Panel& panel, const QRect& area, const QList<int>& widths, const Sizes& z);
    // A text too wide is set smaller, not below `floorPx` (0: the usual share of its type), and
    // then, where it may, cut with "…".
    void place(QLabel* label, const QRect& box, const QFont& font, bool mayCut, int floorPx = 0);
    void showAwards(const RaceBoard::Snapshot& s);
    void setRaceShown(bool shown);
    void relayoutAwards(const QRect& area);
    QList<QLabel*> raceLabels() const;
    QList<QLabel*> awardLabels() const;

    const ScreenContext m_ctx;
    std::unique_ptr<RaceBoard> m_ownBoard;
    RaceBoard* m_board = nullptr;
    Panel m_track;
    Panel m_results;
    Panel m_deck;
    Panel m_hole;
    Panel m_standings;
    Panel m_awards;
    bool m_awardsMode = false;
    // Every label's whole text; the label itself may show it cut.
    QHash<const QLabel*, QString> m_texts;
    int m_laneRows = LaneRows;
    QPointer<QWidget> m_corner;
};
