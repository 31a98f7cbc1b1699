// Opens Heatkeeper on a made-up race with the simulator as its timer (scripts/screenshots
// starts both) and saves a picture of each step of a first race into the folder given.
#include "AutoDialogs.h"
#include "app/Heatkeeper.h"
#include "app/TForm1.h"
#include "operations/RaceHeat.h"
#include "operations/RaceSession.h"
#include "screens/AudienceDisplay.h"
#include "screens/RaceScreen.h"
#include "screens/ReRaceScreen.h"
#include "screens/ReportPreview.h"
#include "store/RaceStore.h"
#include "timer/TimerLink.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTextStream>
#include <QTimer>

namespace {

void settle(int ms = 300)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// "Run Heat", then the simulator's results on the page.
void runHeat(RaceScreen& race)
{
    race.btRunHeat->click();
    while (race.heat().state() == RaceHeat::State::Waiting)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void key(QWidget* w, int k, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
}

void type(QWidget* w, const QString& text)
{
    for (QChar c : text)
        key(w, c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_A, QString(c));
}

struct Entry
{
    const char* first;
    const char* last;
    const char* den;
    const char* car;
};

const Entry kRacers[] = {
    {"Ava", "Lindqvist", "WOLF", "Blue Bolt"}, {"Ben", "Okafor", "BEAR", "Thunder"},
    {"Cleo", "Marsh", "TIGER", "Pink Lady"},   {"Dev", "Patel", "WOLF", "Rocket"},
    {"Eli", "Brandt", "LION", "Gravity"},      {"Finn", "Moreau", "BEAR", "Slick"},
    {"Gia", "Romano", "TIGER", "Stripes"},     {"Hugo", "Schmidt", "LION", "Pinecone"},
    {"Iris", "Tanaka", "WOLF", "Comet"},       {"Jack", "Nolan", "BEAR", "Big Red"},
    {"Kira", "Novak", "TIGER", "Zoom"},        {"Leo", "Ferreira", "LION", "Lucky 7"},
};

// Names as long as the fields take, and letters beyond ASCII, for some of the cars.
struct Renamed
{
    int car;
    const char* first;
    const char* last;
};

const Renamed kLongNames[] = {
    {1, "Maximilian-Jose", "Vanderbilt-Smit"},
    {4, "Björn", "Ødegård"},
    {7, "Sophia", "Anderson"},
    {10, "Anna-Katharina", "Oppenheimer-Lee"},
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setApplicationName("Korvex II");
    QTextStream err(stderr);
    if (argc != 2) {
        err << "usage: hk-screenshots OUTPUT_FOLDER (with HEATKEEPER_DATA_DIR and HEATKEEPER_PORTS set)\n";
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    AutoDialogs dialogs;
    // The schedule preview is a window of its own: the guide shows the race page instead.
    ReportPreview::setViewer([](const ScreenContext&, const ReportDocument&, ReportFormat) {});
    Heatkeeper hk(dialogs);
    if (!hk.start())
        return 1;
    TForm1* form = hk.form();
    form->resize(1024, 700);
    form->activateWindow();
    settle();
    if (!form->timer().TimerConnected()) {
        err << "the simulator did not answer on port 1\n";
        return 1;
    }

    RaceStore& store = hk.session().store();
    int car = 0;
    for (const Entry& e : kRacers) {
        RacerRow r;
        r.CAR_NUM = ++car;
        r.FIRST = e.first;
        r.LAST = e.last;
        r.GROUP1 = e.den;
        r.MISC = e.car;
        r.RUNNING = true;
        store.insertRacer(r);
    }
    hk.session().refreshEntryCounts();

    int failures = 0;
    auto shoot = [&](const QString& name) {
        settle();
        const QString path = out.filePath(name + ".png");
        if (!form->grab().save(path)) {
            err << "cannot write " << path << "\n";
            ++failures;
        }
    };

    // The live page running, so the Setup tab and the audience display show its QR code.
    form->LiveResults1->trigger();
    form->showPage(Page::Setup);
    shoot("setup");

    form->showPage(Page::Entries, "EditCAR_NUM");
    shoot("entries");

    form->showPage(Page::Race);
    shoot("race-ready");
    form->Race->btCreateRuns->click();
    runHeat(*form->Race);
    shoot("race-results");
    form->Race->btAccept->click();
    // The rest of the first period, so the standings and the reports have something to show.
    for (int heat = 0; heat < 2 && form->Race->btRunHeat->isEnabled(); ++heat) {
        runHeat(*form->Race);
        form->Race->btAccept->click();
    }

    form->showPage(Page::ReRace);
    form->ReRace->eCarNum->setFocus();
    type(form->ReRace->eCarNum, "3");
    key(form->ReRace->eCarNum, Qt::Key_Return);
    settle();
    shoot("rerace");

    form->showPage(Page::Reports);
    shoot("reports");

    // The audience display on the first heat of the second period, a few racers given names as long
    // as the fields take, at the sizes of the usual projectors and TVs.
    for (const Renamed& e : kLongNames) {
        std::optional<RacerRow> r = store.racerByCar(e.car);
        if (!r)
            continue;
        r->FIRST = QString::fromUtf8(e.first);
        r->LAST = QString::fromUtf8(e.last);
        store.updateRacer(*r);
    }
    form->showPage(Page::Race);
    form->Race->btCreateRuns->click();
    runHeat(*form->Race);
    form->AudienceDisplay1->trigger();
    AudienceDisplay* display = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<AudienceDisplay*>(w))
            display = d;
    if (!display) {
        err << "the audience display did not open\n";
        ++failures;
    }
    for (const QSize size : {QSize(1920, 1080), QSize(1280, 800), QSize(1280, 720), QSize(1024, 768)}) {
        if (!display)
            break;
        display->resize(size);
        settle();
        const QString path = out.filePath(QString("audience-%1x%2.png").arg(size.width()).arg(size.height()));
        const QPixmap picture = display->grab();
        if (picture.size() != size || !picture.save(path)) {
            err << "cannot write " << path << " at its size\n";
            ++failures;
        }
    }
    // The awards ceremony on a TV-sized display, a few awards into it.
    if (display) {
        display->resize(1280, 720);
        form->AwardsPresentation1->trigger();
        for (int i = 0; i < 4 && form->RevealAward1->isEnabled(); ++i)
            form->RevealAward1->trigger();
        settle();
        const QString path = out.filePath("awards-presentation.png");
        if (!display->grab().save(path)) {
            err << "cannot write " << path << "\n";
            ++failures;
        }
        form->AwardsPresentation1->trigger();
        form->AudienceDisplay1->trigger();
    }

    form->close();
    return failures + dialogs.criticals() == 0 ? 0 : 1;
}
