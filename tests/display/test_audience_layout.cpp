#include "operations/RaceHeat.h"
#include "screens/AudienceDisplay.h"
#include "support/RaceRig.h"
#include "support/RacerRows.h"

#include <QLabel>

namespace {

const QString kEllipsis(QChar(0x2026));

// Names as wide as a first and a last name of 15 letters can make them, beside names of an ordinary
// width that must never lose a letter.
const QStringList& wideNames()
{
    static const QStringList names{
        QString(15, 'W') + " " + QString(15, 'W'),
        QString(15, QChar(0xFF37)) + " " + QString(15, QChar(0xFF37)), // fullwidth W
        QString(15, 'M') + " " + QString(15, 'M'),
        QString::fromUtf8("ØØØØØØØØØØØØØØØ ÆØÅÆØÅÆØÅÆØÅÆØÅ"),
        "Maximilian-Jose Vanderbilt-Smit",
        QString::fromUtf8("Ångström Müller-Lüdensch"),
    };
    return names;
}

const QStringList& ordinaryNames()
{
    static const QStringList names{QString::fromUtf8("Björn Ødegård"), "Sophia Anderson", "Christopher Wood"};
    return names;
}

QString nameOf(int i)
{
    return i % 3 == 1 ? ordinaryNames()[(i / 3) % ordinaryNames().size()]
                      : wideNames()[(i / 3 * 2 + i % 3 / 2) % wideNames().size()];
}

QList<RaceBoard::Car> cars(int first, int lanes)
{
    QList<RaceBoard::Car> cars;
    for (int lane = 1; lane <= lanes; ++lane)
        cars << RaceBoard::Car{lane, 99999 - first - lane, nameOf(first + lane), QString(35, 'W'), "WWWWW"};
    return cars;
}

// Six lanes, five-digit cars, heats in the thousands, a record, a tie, a car that did not finish
// and two lines the timer garbled.
RaceBoard::Snapshot widestRace(bool lastHeatOfPeriod, int lanes = 6)
{
    RaceBoard::Snapshot s;
    s.raceName = "WWWWWWWW";
    s.set = 99;
    s.period = 99;
    s.recordLine = "Record - 12.3456  Car #99999  " + wideNames()[0];
    s.track = RaceBoard::Track::ResultsShown;
    s.trackHeat = 998;
    s.trackCars = cars(0, lanes);
    s.resultsHeat = 998;
    s.results = {
        {" 1", "1", "99998", nameOf(1), "12.3456", "Record"},
        {"Tie", "2", "99997", nameOf(2), "12.3457", "0.0001"},
        {" 3", "3", "99996", nameOf(3), "12.9999", "0.6542"},
        {" 4", "4", "99995", nameOf(4), "13.0000", "0.0001"},
        {" 5", "5", "99994", nameOf(5), "99.9999", "86.9999"},
        {"dnf", "6", "99993", nameOf(6), "", ""},
        {"?", "7", "", "", "12.3456", ""},
        {"?", "9", "", "", "99.9999", ""},
    };
    if (!lastHeatOfPeriod) {
        s.deckHeat = 999;
        s.deckCars = cars(6, lanes);
        s.holeHeat = 1000;
        s.holeCars = cars(12, lanes);
    }
    for (int i = 0; i < AudienceDisplay::StandingRows; ++i) {
        RaceBoard::Standing st;
        st.place = i == 0 ? "1" : QString::number(998 + i) + "*";
        st.car = 99999 - i;
        st.name = nameOf(i + 20);
        st.heatsRun = 99;
        st.average = 99.9999;
        s.standings << st;
    }
    return s;
}

struct Cell
{
    QString objectName;
    QString text;
    // Only a name may lose letters, when it is wider than ordinary, and keeps this many; -1: none.
    int keep = -1;
};

// Every text the display must show for the snapshot, by the label that shows it.
QList<Cell> expectedCells(const RaceBoard::Snapshot& s)
{
    const auto elidable = [](const QString& name) { return ordinaryNames().contains(name) ? -1 : 8; };
    QList<Cell> out;
    out << Cell{"lRaceTitle", "WWWWWWWW  -  Set 99  Period 99"}
        << Cell{"lRecord", s.recordLine, int(QString("Record - 12.3456  Car #99999  ").size()) + 8}
        << Cell{"lTrackTitle", "Heat 998 has finished"} << Cell{"lResultsTitle", "Results of heat 998"}
        << Cell{"lStandingsTitle", "Standings"};
    const auto cars = [&](const QString& panel, const QList<RaceBoard::Car>& cars) {
        for (int r = 0; r < cars.size(); ++r) {
            const QString cell = panel + QString::number(r + 1) + "_";
            out << Cell{cell + "0", QString::number(cars[r].lane)}
                << Cell{cell + "1", QString::number(cars[r].car)}
                << Cell{cell + "2", cars[r].name, elidable(cars[r].name)};
        }
    };
    cars("track", s.trackCars);
    if (s.deckCars.isEmpty()) {
        out << Cell{"lDeckTitle", "On deck"} << Cell{"deck1_2", "Last Heat of Period 99"};
    } else {
        out << Cell{"lDeckTitle", "On deck: heat 999"} << Cell{"lHoleTitle", "In the hole: heat 1000"};
        cars("deck", s.deckCars);
        cars("hole", s.holeCars);
    }
    for (int r = 0; r < s.results.size(); ++r) {
        const RaceBoard::Result& x = s.results[r];
        const QString cell = "results" + QString::number(r + 1) + "_";
        const QStringList texts{x.position.trimmed(), x.lane, x.car, x.name, x.time, x.diff};
        for (int c = 0; c < texts.size(); ++c)
            out << Cell{cell + QString::number(c), texts[c], c == 3 ? elidable(x.name) : -1};
    }
    for (int r = 0; r < s.standings.size(); ++r) {
        const RaceBoard::Standing& st = s.standings[r];
        const QString cell = "standings" + QString::number(r + 1) + "_";
        out << Cell{cell + "0", st.place} << Cell{cell + "1", QString::number(st.car)}
            << Cell{cell + "2", st.name, elidable(st.name)} << Cell{cell + "3", "99.9999"};
    }
    return out;
}

QString describe(const QLabel* l)
{
    return l->objectName() + " \"" + l->text() + "\"";
}

// What is wrong with the labels of the display as drawn: text wider or taller than the label's
// contents, a label outside the window, two labels over each other.
QStringList layoutFaults(const AudienceDisplay& display)
{
    QStringList faults;
    QList<QPair<const QLabel*, QRect>> shown;
    for (const QLabel* l : display.findChildren<QLabel*>()) {
        if (!l->isVisibleTo(&display) || l->text().isEmpty())
            continue;
        const QFontMetrics fm(l->font());
        const QRect box = l->contentsRect();
        const int wide = std::max(fm.horizontalAdvance(l->text()), fm.boundingRect(l->text()).width());
        if (wide > box.width() || fm.height() > box.height())
            faults << QString("%1 needs %2x%3, has %4x%5")
                          .arg(describe(l))
                          .arg(wide)
                          .arg(fm.height())
                          .arg(box.width())
                          .arg(box.height());
        const QRect at(l->mapTo(&display, QPoint(0, 0)), l->size());
        if (!display.rect().contains(at))
            faults << describe(l) + " lies outside the window";
        for (const auto& [other, otherAt] : shown)
            if (at.intersects(otherAt))
                faults << describe(l) + " overlaps " + describe(other);
        shown.append({l, at});
    }
    return faults;
}

// What differs between the texts the display shows and those of the snapshot: a missing text, a
// number or time cut, a name cut that fits, a name cut without its "…".
QStringList textFaults(const AudienceDisplay& display, const QList<Cell>& cells)
{
    QStringList faults;
    for (const Cell& cell : cells) {
        const auto* l = display.findChild<QLabel*>(cell.objectName);
        if (!l || !l->isVisibleTo(&display)) {
            faults << cell.objectName + " is not shown";
            continue;
        }
        if (l->text() == cell.text)
            continue;
        const bool elided = cell.keep >= 0 && l->text().endsWith(kEllipsis) &&
                            l->text().size() > cell.keep + 1 && cell.text.startsWith(l->text().chopped(1));
        if (!elided)
            faults << describe(l) + " instead of \"" + cell.text + "\"";
    }
    return faults;
}

// What the display shows in a label, whole, or cut with "…" from the text expected.
bool showsText(const QLabel* l, const QString& text)
{
    return l->text() == text || (l->text().endsWith(kEllipsis) && text.startsWith(l->text().chopped(1)));
}

} // namespace

class TestAudienceLayout : public QObject
{
    Q_OBJECT
private slots:
    void fitsEverySize_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("lastHeatOfPeriod");
        QTest::addColumn<bool>("corner");
        for (const QSize size : {QSize(1920, 1080), QSize(1280, 720), QSize(1280, 800), QSize(1024, 768)}) {
            const QString name = QString("%1x%2").arg(size.width()).arg(size.height());
            QTest::newRow(qPrintable(name + " staging")) << size << false << false;
            QTest::newRow(qPrintable(name + " last heat of period")) << size << true << false;
            QTest::newRow(qPrintable(name + " corner")) << size << false << true;
        }
    }
    // The widest texts the fields allow, at each size the hall is likely to have: nothing is cut but
    // a long name, and that only with "…"; a widget in the corner takes a square of its own.
    void fitsEverySize()
    {
        QFETCH(QSize, size);
        QFETCH(bool, lastHeatOfPeriod);
        QFETCH(bool, corner);
        Rig rig(false);
        QVERIFY(rig.form);
        ScreenContext context{rig.hk->session(), rig.form->recalc(), rig.form->timer(), rig.dialogs,
                              *rig.form};
        AudienceDisplay display(context, rig.race->heat());
        display.show();
        display.resize(size);
        QTRY_COMPARE(display.size(), size);
        const RaceBoard::Snapshot s = widestRace(lastHeatOfPeriod);
        display.showSnapshot(s);
        QLabel* standingName = display.findChild<QLabel*>("standings1_2");
        QVERIFY(standingName);
        const int nameWidth = standingName->width();
        if (corner)
            display.setCornerWidget(new QWidget);

        const QStringList faults = layoutFaults(display) + textFaults(display, expectedCells(s));
        for (const QString& f : faults)
            qWarning("%s", qPrintable(f));
        QVERIFY2(faults.isEmpty(), qPrintable(QString::number(faults.size()) + " texts do not fit"));
        if (!corner)
            return;

        const QWidget* square = display.cornerWidget();
        QVERIFY(square && square->isVisible());
        QCOMPARE(square->width(), square->height());
        QVERIFY2(square->width() >= size.height() / 7, qPrintable(QString::number(square->width())));
        QVERIFY(display.rect().contains(square->geometry()));
        for (const QLabel* l : display.findChildren<QLabel*>())
            QVERIFY2(l->text().isEmpty() || !l->geometry().intersects(square->geometry()),
                     qPrintable(describe(l)));
        QVERIFY(standingName->width() < nameWidth);
        // Hidden, it gives the standings their room back.
        display.cornerWidget()->hide();
        QCOMPARE(standingName->width(), nameWidth);
    }

    void revealsAwardsInOrder_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1024x768") << QSize(1024, 768);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    // The awards come up one at a time, each team's lowest place first and the overall winner
    // last, the one just shown heading the list below; every text fits. Leaving, the race is back.
    void revealsAwardsInOrder()
    {
        QFETCH(QSize, size);
        Rig rig(false);
        QVERIFY(rig.form);
        // Eight racers in two teams, the fastest first; car 1 has the widest name.
        for (int car = 1; car <= 8; ++car) {
            RacerRow r = racerWithResult(
                99990 + car, car == 1 ? QString(15, 'W') : QString::fromUtf8("Björn") + QString::number(car),
                car == 1 ? QString(15, 'W') : QString::fromUtf8("Ødegård"), true, 10 + car / 10.0, QString());
            r.GROUP1 = car % 2 ? QString(15, 'W') : "Blue";
            r.HEATS_RUN = 4;
            rig.store().insertRacer(r);
        }
        AwardSettings settings;
        settings.places = 3;
        settings.grouping = 1;
        rig.store().storeAwardSettings(settings);
        ScreenContext context{rig.hk->session(), rig.form->recalc(), rig.form->timer(), rig.dialogs,
                              *rig.form};
        RaceBoard board(rig.hk->session(), rig.form->recalc(), rig.race->heat());
        AudienceDisplay display(context, rig.race->heat(), &board);
        display.show();
        display.resize(size);
        QTRY_COMPARE(display.size(), size);

        board.awards().start();
        QTRY_VERIFY(display.lAwardWinner->isVisible());
        QVERIFY(!display.lTrackTitle->isVisible());
        QStringList seen;
        QString previous;
        while (board.awards().revealNext()) {
            display.refresh();
            seen << display.lAwardTitle->text().section(' ', 0, 0) + " " + display.lAwardPlace->text() +
                        " #" + display.lAwardCar->text().mid(5);
            const Award a = board.awards().revealed().last();
            QVERIFY(showsText(display.lAwardWinner, a.winnerName()));
            if (!previous.isEmpty())
                QCOMPARE(display.rowTexts("awards", 1).value(3), previous);
            previous = a.winnerName();
            const QStringList faults = layoutFaults(display);
            for (const QString& f : faults)
                qWarning("%s", qPrintable(f));
            QVERIFY2(faults.isEmpty(), qPrintable(seen.last()));
        }
        const QString team = rig.hk->session().categoryNames().value(0).trimmed().isEmpty()
                                 ? QString("Team")
                                 : rig.hk->session().categoryNames().value(0).section(' ', 0, 0);
        // Teams in name order ("Blue" before the W team); the overall places 3rd, 2nd, 1st last.
        QCOMPARE(seen, QStringList({team + " 3rd #99996", team + " 2nd #99994", team + " 1st #99992",
                                    team + " 3rd #99995", team + " 2nd #99993", team + " 1st #99991",
                                    "Overall 3rd #99993", "Overall 2nd #99992", "Overall 1st #99991"}));

        board.awards().leave();
        display.refresh();
        QVERIFY(display.lTrackTitle->isVisible());
        QVERIFY(!display.lAwardWinner->isVisible());
        QVERIFY(layoutFaults(display).isEmpty());
    }

    // A track with fewer lanes leaves out the rows it cannot fill, for larger type.
    void fewerLanesLargerType()
    {
        Rig rig(false);
        QVERIFY(rig.form);
        ScreenContext context{rig.hk->session(), rig.form->recalc(), rig.form->timer(), rig.dialogs,
                              *rig.form};
        AudienceDisplay display(context, rig.race->heat());
        display.show();
        // Wide enough that the height sets the type.
        display.resize(1280, 720);
        QTRY_COMPARE(display.size(), QSize(1280, 720));
        rig.hk->session().progress().LanesUsedCount = 6;
        display.showSnapshot(widestRace(false));
        const int sixLanes = display.findChild<QLabel*>("track1_1")->font().pixelSize();

        rig.hk->session().progress().LanesUsedCount = 4;
        const RaceBoard::Snapshot s = widestRace(false, 4);
        display.showSnapshot(s);
        QVERIFY2(display.findChild<QLabel*>("track1_1")->font().pixelSize() > sixLanes,
                 qPrintable(QString::number(sixLanes)));
        QVERIFY(!display.findChild<QLabel*>("hole5_1")->isVisibleTo(&display));
        const QStringList faults = layoutFaults(display) + textFaults(display, expectedCells(s));
        for (const QString& f : faults)
            qWarning("%s", qPrintable(f));
        QVERIFY2(faults.isEmpty(), qPrintable(QString::number(faults.size()) + " texts do not fit"));
    }
};

QTEST_MAIN(TestAudienceLayout)
#include "test_audience_layout.moc"
