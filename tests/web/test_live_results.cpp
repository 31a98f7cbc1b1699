#include "operations/RaceBoard.h"
#include "operations/RaceRecalculation.h"
#include "screens/SetupScreen.h"
#include "screens/widgets/QrCodeView.h"
#include "standings/Standings.h"
#include "support/RaceRig.h"
#include "support/RaceStoreSql.h"
#include "web/LiveResultsPages.h"
#include "web/LiveResultsServer.h"

#include <QAction>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <deque>
#include <future>
#include <optional>
#include <thread>

namespace {

struct Reply
{
    int status = 0; // 0: no answer, the connection was closed
    QByteArray body;
};

// The answer in the bytes received so far, once it is whole.
std::optional<Reply> whole(const QByteArray& in)
{
    const qsizetype end = in.indexOf("\r\n\r\n");
    if (end < 0)
        return std::nullopt;
    const QByteArray head = in.left(end).toLower();
    const qsizetype at = head.indexOf("content-length:");
    const qsizetype length =
        at < 0 ? 0 : head.mid(at + 15, head.indexOf('\r', at) - at - 15).trimmed().toLongLong();
    if (in.size() < end + 4 + length)
        return std::nullopt;
    return Reply{in.mid(9, 3).toInt(), in.mid(end + 4, length)};
}

// One request on a connection of its own, raw, so that any method and any path can be sent.
Reply request(quint16 port, const QByteArray& raw, int withinMs = 5000)
{
    QElapsedTimer clock;
    clock.start();
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, port);
    // Sent as soon as connected, as a browser does; the events run meanwhile, for the server
    // shares this thread.
    s.write(raw);
    QByteArray in;
    while (clock.elapsed() < withinMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (s.bytesAvailable() > 0)
            in += s.readAll();
        if (const std::optional<Reply> r = whole(in))
            return *r;
        if (s.state() == QAbstractSocket::UnconnectedState)
            break;
    }
    return {};
}

// A GET from a client on a thread of its own, as a phone is, while this thread serves.
Reply getFromElsewhere(quint16 port, const QByteArray& path, int withinMs)
{
    auto reply = std::async(std::launch::async, [=] {
        QElapsedTimer clock;
        clock.start();
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, port);
        s.write("GET " + path + " HTTP/1.1\r\nHost: heatkeeper\r\n\r\n");
        if (!s.waitForConnected(withinMs))
            return Reply{};
        QByteArray in;
        while (s.waitForReadyRead(std::max<qint64>(1, withinMs - clock.elapsed()))) {
            in += s.readAll();
            if (const std::optional<Reply> r = whole(in))
                return *r;
        }
        return Reply{};
    });
    while (reply.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return reply.get();
}

Reply get(quint16 port, const QByteArray& path, int withinMs = 5000)
{
    return request(port, "GET " + path + " HTTP/1.1\r\nHost: heatkeeper\r\n\r\n", withinMs);
}

// Limits under which no connection is ever closed for taking too long, so that only the making of
// room can let a newcomer in.
BoundedTcpServer::Limits patient()
{
    BoundedTcpServer::Limits limits;
    limits.firstRequestMs = limits.requestMs = limits.idleMs = 600000;
    return limits;
}

// Sockets opened from another thread without pause, each kept silent until `held` newer ones are
// open.
class Attacker
{
public:
    Attacker(quint16 port, int held) : m_thread([this, port, held] { run(port, held); }) {}
    ~Attacker()
    {
        m_stop = true;
        m_thread.join();
    }
    int opened() const { return m_opened; }

private:
    void run(quint16 port, int held)
    {
        std::deque<std::unique_ptr<QTcpSocket>> open;
        while (!m_stop) {
            auto s = std::make_unique<QTcpSocket>();
            s->connectToHost(QHostAddress::LocalHost, port);
            if (!s->waitForConnected(1000))
                continue;
            open.push_back(std::move(s));
            ++m_opened;
            if (int(open.size()) > held)
                open.pop_front();
        }
    }

    std::atomic<bool> m_stop = false;
    std::atomic<int> m_opened = 0;
    std::thread m_thread;
};

bool listening(quint16 port)
{
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, port);
    return s.waitForConnected(1000);
}

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// A small race on the app without a timer: cars 1..4 raced one heat, cars 1..4 scheduled in heats
// 2 and 3 in lanes 1 and 2, teams in the three categories.
struct WebRig : Rig
{
    std::unique_ptr<RaceBoard> board;
    std::unique_ptr<LiveResultsServer> server;

    WebRig(const QString& first = "Racer", const QString& last = {}) : Rig(false)
    {
        if (!form)
            return;
        for (int car = 1; car <= 4; ++car) {
            RacerRow r;
            r.CAR_NUM = car;
            r.FIRST = first;
            r.LAST = last + QString::number(car);
            r.GROUP1 = car % 2 ? "ODD" : "EVEN";
            r.GROUP2 = "ALL";
            r.RUNNING = true;
            r.HEATS_RUN = 1;
            r.R_AVG = 3.0 + car / 10.0;
            r.NOT_ASSIGNED = false;
            r.HEAT = car <= 2 ? 2 : 3;
            r.LANE = (car - 1) % 2 + 1;
            store().insertRacer(r);
            store().insertHeat(car, (car - 1) % 2 + 1, r.R_AVG);
        }
        RaceStoreSql::exec(store(),
                           "INSERT INTO Teams (GroupN, Team, Runs, T_Avg) VALUES ('1', 'ODD', 2, 3.2), "
                           "('1', 'EVEN', 2, 3.3), ('2', 'ALL', 4, 3.25)");
        Standings::CalcPlaces(store(), 1.0);
        hk->session().setCategoryNames({"Dens", "Packs", ""});
        form->recalc().refreshRecord();
        form->CaptionCalculate();
        board = std::make_unique<RaceBoard>(hk->session(), form->recalc(), race->heat());
        server = std::make_unique<LiveResultsServer>(*board);
    }

    quint16 start(const BoundedTcpServer::Limits& limits = {})
    {
        return server->start(0, limits) ? server->port() : 0;
    }

    QString racers()
    {
        QStringList out;
        for (const RacerRow& r : store().racers())
            out << QString("%1 %2 %3 %4 %5")
                       .arg(*r.CAR_NUM)
                       .arg(r.FIRST, r.LAST)
                       .arg(r.HEATS_RUN)
                       .arg(r.R_AVG);
        return out.join('\n');
    }
};

} // namespace

class TestLiveResults : public QObject
{
    Q_OBJECT
private slots:
    // The menu item starts and stops the page; nothing listens before it is started.
    void offUntilStartedFromTheMenu()
    {
        Rig rig(false);
        QVERIFY(rig.form);
        const quint16 port = freePort();
        QVERIFY(!rig.form->LiveResults1->isChecked());
        QVERIFY(!listening(port));

        rig.dialogs.answerInput(QString::number(port));
        rig.form->LiveResultsPort1->trigger();
        QVERIFY(!listening(port));

        rig.form->LiveResults1->trigger();
        QVERIFY(rig.form->LiveResults1->isChecked());
        QVERIFY(rig.form->lLiveResults);
        QVERIFY(rig.form->lLiveResults->text().endsWith(":" + QString::number(port) + "/"));
        // The Setup tab shows the same address.
        QCOMPARE(rig.form->Setup->lLiveAddress->text(), rig.form->lLiveResults->text());
        QVERIFY(rig.form->Setup->lLiveAddress->isVisibleTo(rig.form->Setup));
        // And its code, of the address alone.
        const QrCodeView* qr = rig.form->Setup->qrLiveAddress;
        QVERIFY(qr->isVisibleTo(rig.form->Setup));
        QVERIFY(rig.form->lLiveResults->text().endsWith(": " + qr->text()));
        QVERIFY(qr->text().startsWith("http://") && qr->text().endsWith(":" + QString::number(port) + "/"));
        QVERIFY(!qr->code().isEmpty());
        const Reply r = get(port, "/");
        QCOMPARE(r.status, 200);
        QVERIFY(r.body.contains("<meta http-equiv=\"refresh\""));

        rig.form->LiveResults1->trigger();
        QVERIFY(!rig.form->LiveResults1->isChecked());
        QVERIFY(!listening(port));
        QVERIFY(!rig.form->Setup->lLiveAddress->isVisibleTo(rig.form->Setup));
        QVERIFY(!qr->isVisibleTo(rig.form->Setup));
        QVERIFY(rig.dialogs.texts("notice").isEmpty());
    }

    // Each page of a small race.
    void pages_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QStringList>("expected"); // in this order on the page
        QTest::newRow("now") << QByteArray("/")
                             << QStringList{
                                    "Up next: Heat 2", "<td>1</td><td>1</td><td><bdi>Racer 1</bdi></td>",
                                    "<td>2</td><td>2</td><td><bdi>Racer 2</bdi></td>", "On deck: heat 3",
                                    "<td>1</td><td>3</td><td><bdi>Racer 3</bdi></td>",
                                    // The last cars stored, rising by lane: heat 2
                                    // has them scheduled again, so it goes unnamed.
                                    "Last results",
                                    "<td>1</td><td>1</td><td>3</td><td><bdi>Racer 3</bdi></td>"
                                    "<td>3.3000</td><td></td>",
                                    "<td>2</td><td>2</td><td>4</td><td><bdi>Racer 4</bdi></td>"
                                    "<td>3.4000</td><td>0.1000</td>"};
        QTest::newRow("standings") << QByteArray("/standings")
                                   << QStringList{"<td>1</td><td>1</td><td><bdi>Racer 1</bdi></td><td>1</td>",
                                                  "<td>2</td><td>2</td><td><bdi>Racer 2</bdi></td>",
                                                  "<td>3</td><td>3</td><td><bdi>Racer 3</bdi></td>",
                                                  "<td>4</td><td>4</td><td><bdi>Racer 4</bdi></td>"};
        QTest::newRow("schedule") << QByteArray("/schedule")
                                  << QStringList{"<h3>Heat 2</h3>", "Racer 1", "Racer 2",
                                                 "<h3>Heat 3</h3>", "Racer 3", "Racer 4"};
        QTest::newRow("first category")
            << QByteArray("/teams1")
            << QStringList{"<h2><bdi>Dens</bdi></h2>", "<td>1</td><td><bdi>ODD</bdi></td><td>2</td>",
                           "<td>2</td><td><bdi>EVEN</bdi></td><td>2</td>"};
        QTest::newRow("second category")
            << QByteArray("/teams2")
            << QStringList{"<h2><bdi>Packs</bdi></h2>", "<td>1</td><td><bdi>ALL</bdi></td><td>4</td>"};
        QTest::newRow("unnamed category")
            << QByteArray("/teams3")
            << QStringList{"<h2><bdi>Group 3</bdi></h2>", "No team in this category."};
    }
    void pages()
    {
        QFETCH(QByteArray, path);
        QFETCH(QStringList, expected);
        WebRig rig;
        QVERIFY(rig.form);
        const quint16 port = rig.start();
        QVERIFY(port);
        const Reply r = get(port, path);
        QCOMPARE(r.status, 200);
        const QString page = QString::fromUtf8(r.body);
        qsizetype at = 0;
        for (const QString& e : expected) {
            const qsizetype found = page.indexOf(e, at);
            QVERIFY2(found >= 0, qPrintable(e + "\n in \n" + page));
            at = found + e.size();
        }
    }

    // During the awards the page shows what the presenter has revealed and nothing ahead of it;
    // afterwards the race again.
    void awardsRevealedOnly()
    {
        WebRig rig;
        QVERIFY(rig.form);
        const quint16 port = rig.start();
        AwardsPresentation& awards = rig.board->awards();
        awards.start();
        QString page = QString::fromUtf8(get(port, "/").body);
        QVERIFY2(page.contains("The first award is about to be presented."), qPrintable(page));
        QVERIFY(!page.contains("<bdi>Racer "));

        QVERIFY(awards.revealNext());
        const Award first = awards.revealed().first();
        QVERIFY(first.isForRacer());
        page = QString::fromUtf8(get(port, "/").body);
        const QString winner = "<bdi>" + first.winnerName() + "</bdi>";
        QVERIFY2(page.contains(winner), qPrintable(page));
        QCOMPARE(page.count("<bdi>Racer "), 1);

        while (awards.revealNext()) {
        }
        page = QString::fromUtf8(get(port, "/").body);
        // The newest first: the overall winner heads the list.
        const Award last = awards.order().last();
        QCOMPARE(last.title, QString("Overall"));
        QCOMPARE(last.placeText, QString("1st"));
        const qsizetype winnerAt = page.indexOf("<bdi>" + last.winnerName() + "</bdi>");
        QVERIFY(winnerAt > 0 && winnerAt < page.indexOf(winner));

        awards.leave();
        page = QString::fromUtf8(get(port, "/").body);
        QVERIFY(page.contains("Up next: Heat 2"));
        QVERIFY(!page.contains("<h2>Awards</h2>"));
    }

    // The page names only heats that are there: no heat on deck after the last one, and "No heat
    // has finished yet." only while no result is stored.
    void onlyHeatsThatExist()
    {
        WebRig rig;
        QVERIFY(rig.form);
        const quint16 port = rig.start();
        QVERIFY(port);
        QString page = QString::fromUtf8(get(port, "/").body);
        QVERIFY(page.contains("On deck: heat 3"));
        QVERIFY(!page.contains("No heat has finished yet."));

        RaceStoreSql::exec(rig.store(),
                           "UPDATE Racers SET HEAT = NULL, LANE = NULL, NOT_ASSIGNED = 1 WHERE HEAT = 3");
        rig.form->CaptionCalculate();
        page = QString::fromUtf8(get(port, "/").body);
        QVERIFY2(page.contains("Up next: Heat 2") &&
                     page.contains("<h2>On deck</h2>\n<p class=\"none\">Last heat of period "),
                 qPrintable(page));
        QVERIFY2(!page.contains("heat 3", Qt::CaseInsensitive), qPrintable(page));

        RaceStoreSql::exec(rig.store(), "DELETE FROM Heats");
        rig.form->CaptionCalculate();
        page = QString::fromUtf8(get(port, "/").body);
        QVERIFY2(page.contains("No heat has finished yet.") && !page.contains("Results of heat"),
                 qPrintable(page));
    }

    // Texts from the race never reach a page as markup.
    void escaped()
    {
        WebRig rig("<script>\"&'");
        QVERIFY(rig.form);
        rig.hk->session().setCategoryNames({"<b>D&D", "Packs", ""});
        const quint16 port = rig.start();
        for (const QString& path : LiveResultsPages::paths()) {
            const Reply r = get(port, path.toLatin1());
            QCOMPARE(r.status, 200);
            QVERIFY2(!r.body.contains("<script>") && !r.body.contains("<b>") && !r.body.contains("\"&'"),
                     qPrintable(path));
        }
        const QByteArray name = "&lt;script&gt;&quot;&amp;&#39; 1";
        QVERIFY(get(port, "/standings").body.contains("<td><bdi>" + name + "</bdi></td>"));
        QVERIFY(get(port, "/").body.contains("<td><bdi>" + name + "</bdi></td>"));
        QVERIFY(get(port, "/teams1").body.contains("&lt;b&gt;D&amp;D"));
    }

    // A direction override typed into a name, a team or a category stays inside it: every one on
    // every page is in an isolated run of its own, with only that text beside it.
    void directionOverrideStaysInItsName()
    {
        const QString rlo(QChar(0x202E));
        WebRig rig(rlo + "Racer");
        QVERIFY(rig.form);
        rig.hk->session().setCategoryNames({rlo + "Dens", "Packs", ""});
        RaceStoreSql::exec(rig.store(), "UPDATE Teams SET Team = '" + rlo + "ODD' WHERE Team = 'ODD'");
        const quint16 port = rig.start();
        const QRegularExpression isolated("<bdi>[^<]*</bdi>|<title>\\x{2068}[^<]*\\x{2069}</title>");
        for (const QString& path : LiveResultsPages::paths()) {
            const Reply r = get(port, path.toLatin1());
            QCOMPARE(r.status, 200);
            const QString page = QString::fromUtf8(r.body);
            QVERIFY2(page.contains(rlo), qPrintable(path));
            QString outside = page;
            outside.remove(isolated);
            QVERIFY2(!outside.contains(rlo), qPrintable(path + "\n" + outside));
        }
        QVERIFY(get(port, "/").body.contains(("<td><bdi>" + rlo + "Racer 1</bdi></td>").toUtf8()));
        QVERIFY(get(port, "/teams1").body.contains(("<td><bdi>" + rlo + "ODD</bdi></td>").toUtf8()));
    }

    // Every page as a browser renders it, phone-wide and screen-wide, with the widest first name
    // the field holds: the race is there and nothing scrolls sideways. The browser loads the
    // first page from the server; for the rest at once, the pages served are framed by a local
    // page that reports what each frame shows.
    void inABrowser_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("phone") << 412;
        QTest::newRow("screen") << 1280;
    }
    void inABrowser()
    {
        QFETCH(int, width);
        const QString chromium = QStandardPaths::findExecutable("chromium");
        QVERIFY2(!chromium.isEmpty(), "chromium is installed by scripts/setup");
        // The widest names the fields hold.
        const QString first = "WWWWWWWWWWWWWWW", last = "WWWWWWWWWWWWWW";
        WebRig rig(first, last);
        QVERIFY(rig.form);
        const quint16 port = rig.start();
        QVERIFY(port);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const auto dumpDom = [&](const QString& url) {
            QProcess browser;
            browser.start(chromium, {"--headless", "--no-sandbox", "--disable-gpu",
                                     "--user-data-dir=" + dir.filePath("profile"),
                                     QString("--window-size=%1,900").arg(width), "--dump-dom", url});
            // The server answers on this thread while the browser loads.
            QElapsedTimer clock;
            clock.start();
            while (browser.state() != QProcess::NotRunning && clock.elapsed() < 60000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            return browser.exitCode() == 0 ? QString::fromUtf8(browser.readAllStandardOutput()) : QString();
        };

        const int servedBefore = rig.server->pagesServed();
        const QString direct = dumpDom(QString("http://127.0.0.1:%1/").arg(port));
        QCOMPARE(rig.server->pagesServed(), servedBefore + 1);
        QVERIFY2(direct.contains("<td><bdi>" + first + " " + last + "1</bdi></td>"), qPrintable(direct));

        QString frames =
            "<!DOCTYPE html><html><body><div id=\"out\"></div><script>\n"
            "function shown(f, path) {\n"
            "  const d = f.contentDocument, o = document.createElement('pre');\n"
            "  o.dataset.path = path;\n"
            "  o.dataset.sideways = d.documentElement.scrollWidth > d.documentElement.clientWidth;\n"
            "  o.textContent = d.body.innerText;\n"
            "  document.getElementById('out').appendChild(o);\n"
            "}\n"
            "</script>\n";
        for (const QString& path : LiveResultsPages::paths()) {
            const Reply r = get(port, path.toLatin1());
            QCOMPARE(r.status, 200);
            frames +=
                QString("<iframe style=\"width:%1px;height:900px;border:0\" onload=\"shown(this, '%2')\" "
                        "srcdoc=\"%3\"></iframe>\n")
                    .arg(width)
                    .arg(path, LiveResultsPages::escape(QString::fromUtf8(r.body)));
        }
        QFile file(dir.filePath("frames.html"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write((frames + "</body></html>\n").toUtf8());
        file.close();
        const QString dom = dumpDom(QUrl::fromLocalFile(file.fileName()).toString());

        const auto name = [&](int car) { return first + " " + last + QString::number(car); };
        const QHash<QString, QStringList> expected{
            {"/",
             {"Up next: Heat 2", name(1), name(2), "On deck: heat 3", name(3), "Last results", "3.4000"}},
            {"/standings", {"Standings", name(1), name(4), "Average"}},
            {"/schedule", {"Heat 3", name(4)}},
            {"/teams1", {"Dens", "ODD", "EVEN"}},
            {"/teams2", {"Packs", "ALL"}},
            {"/teams3", {"Group 3", "No team in this category."}}};
        for (const QString& path : LiveResultsPages::paths()) {
            const QRegularExpression shown("<pre data-path=\"" + QRegularExpression::escape(path) +
                                           "\" data-sideways=\"(\\w+)\">([^<]*)</pre>");
            const QRegularExpressionMatch m = shown.match(dom);
            QVERIFY2(m.hasMatch(), qPrintable(path + "\n" + dom));
            QVERIFY2(m.captured(1) == "false", qPrintable(path + " scrolls sideways"));
            for (const QString& e : expected.value(path))
                QVERIFY2(m.captured(2).contains(e), qPrintable(path + ": " + e + "\n" + m.captured(2)));
        }
    }

    // Only GET of the site's own pages is answered; nothing is changed by the others.
    void refused_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<int>("status");
        QTest::newRow("POST")
            << QByteArray("POST /standings HTTP/1.1\r\nHost: h\r\nContent-Length: 9\r\n\r\nPLACE=1&x") << 405;
        QTest::newRow("PUT") << QByteArray("PUT / HTTP/1.1\r\nHost: h\r\nContent-Length: 2\r\n\r\n{}") << 405;
        QTest::newRow("DELETE") << QByteArray("DELETE /schedule HTTP/1.1\r\nHost: h\r\n\r\n") << 405;
        QTest::newRow("unknown path") << QByteArray("GET /admin HTTP/1.1\r\nHost: h\r\n\r\n") << 404;
        QTest::newRow("outside the site")
            << QByteArray("GET /../racers.dat HTTP/1.1\r\nHost: h\r\n\r\n") << 404;
    }
    void refused()
    {
        QFETCH(QByteArray, raw);
        QFETCH(int, status);
        WebRig rig;
        QVERIFY(rig.form);
        const quint16 port = rig.start();
        const QString racersBefore = rig.racers();
        const QByteArray pageBefore = get(port, "/standings").body;
        const Reply r = request(port, raw);
        QCOMPARE(r.status, status);
        QVERIFY(!r.body.contains("<html"));
        QCOMPARE(rig.racers(), racersBefore);
        QCOMPARE(get(port, "/standings").body, pageBefore);
    }

    // A client that never ends its headers, slowly or in a flood, is cut off, while the race's
    // thread goes on: its timers run and other phones are answered.
    void endlessHeadersCutOff_data()
    {
        QTest::addColumn<int>("chunkBytes");
        QTest::newRow("slowly") << 10;
        QTest::newRow("in a flood") << 4000;
    }
    void endlessHeadersCutOff()
    {
        QFETCH(int, chunkBytes);
        WebRig rig;
        QVERIFY(rig.form);
        BoundedTcpServer::Limits limits;
        limits.requestMs = 600;
        limits.requestBytes = 8 * 1024;
        const quint16 port = rig.start(limits);
        QTcpSocket hostile;
        hostile.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(hostile.waitForConnected(3000));
        hostile.write("GET / HTTP/1.1\r\nHost: h\r\n");
        int ticks = 0;
        QTimer race;
        connect(&race, &QTimer::timeout, [&] { ++ticks; });
        race.start(20);
        QElapsedTimer clock;
        clock.start();
        int answered = 0;
        while (hostile.state() == QAbstractSocket::ConnectedState && clock.elapsed() < 20000) {
            hostile.write("X-More: " + QByteArray(chunkBytes, 'a') + "\r\n");
            hostile.flush();
            if (get(port, "/").status == 200)
                ++answered;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        QCOMPARE(hostile.state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(rig.server->cutOff(), 1);
        QVERIFY(answered > 0);
        QTRY_VERIFY(ticks > 0);
        QCOMPARE(get(port, "/").status, 200);
    }

    // Connections that never ask anything give up their places to a newcomer, whether they fill
    // the table or one address's share of it, silent or with a request begun.
    void idleConnectionsShutNoOneOut_data()
    {
        QTest::addColumn<int>("connections");
        QTest::addColumn<int>("perAddress");
        QTest::addColumn<QByteArray>("opening");
        QTest::addColumn<int>("kept");
        QTest::newRow("silent, table full") << 64 << 64 << QByteArray() << 64;
        QTest::newRow("silent, address's share") << 128 << 16 << QByteArray() << 16;
        QTest::newRow("request begun, table full") << 64 << 64 << QByteArray("GET / HT") << 64;
    }
    void idleConnectionsShutNoOneOut()
    {
        QFETCH(int, connections);
        QFETCH(int, perAddress);
        QFETCH(QByteArray, opening);
        QFETCH(int, kept);
        WebRig rig;
        QVERIFY(rig.form);
        BoundedTcpServer::Limits limits = patient();
        limits.connections = connections;
        limits.perAddress = perAddress;
        const quint16 port = rig.start(limits);
        QVERIFY(port);
        std::vector<std::unique_ptr<QTcpSocket>> idle;
        for (int i = 0; i < 64; ++i) {
            idle.push_back(std::make_unique<QTcpSocket>());
            idle.back()->connectToHost(QHostAddress::LocalHost, port);
            QTRY_COMPARE(idle.back()->state(), QAbstractSocket::ConnectedState);
            idle.back()->write(opening);
            idle.back()->flush();
        }
        QTRY_COMPARE(rig.server->openConnections() + rig.server->displaced(), 64);
        QCOMPARE(rig.server->openConnections(), kept);
        for (const QString& path : LiveResultsPages::paths())
            QCOMPARE(get(port, path.toLatin1(), 1000).status, 200);
        QCOMPARE(rig.server->cutOff(), 0);
    }

    // Sockets opened and left silent without pause, from the same address, never keep a client
    // from any page it asks for. The client, on a thread of its own as a phone would be, asks
    // between every few dozen sockets opened.
    void attackerReopeningShutsNoOneOut()
    {
        WebRig rig;
        QVERIFY(rig.form);
        const quint16 port = rig.start(patient());
        QVERIFY(port);
        // Twice the table's places, so that the server has to make room all along.
        Attacker attacker(port, 2 * BoundedTcpServer::Limits().connections);
        QTRY_VERIFY(rig.server->displaced() > 0);
        for (int round = 0; round < 5; ++round) {
            const int opened = attacker.opened();
            QTRY_VERIFY(attacker.opened() >= opened + 32);
            for (const QString& path : LiveResultsPages::paths())
                QCOMPARE(getFromElsewhere(port, path.toLatin1(), 5000).status, 200);
        }
    }
};

QTEST_MAIN(TestLiveResults)
#include "test_live_results.moc"
