#include "app/CommandLine.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The program as started from a shell on a machine without a display: --help and --version must
// answer there, and a mistyped option must not start the window.
class TestCommandLine : public QObject
{
    Q_OBJECT
private slots:
    void answersWithoutADisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out"); // what standard output begins with
        QTest::addColumn<QString>("err"); // what standard error begins with
        const QString usage = "Usage:\n  heatkeeper\n";
        const QString version = "Heatkeeper " HEATKEEPER_VERSION "\n";
        QTest::newRow("--help") << QStringList{"--help"} << 0 << usage << "";
        QTest::newRow("-h") << QStringList{"-h"} << 0 << usage << "";
        QTest::newRow("--help after a window option")
            << QStringList{"-platform", "xcb", "--help"} << 0 << usage << "";
        QTest::newRow("--version") << QStringList{"--version"} << 0 << version << "";
        QTest::newRow("unknown option") << QStringList{"--frobnicate"} << 2 << ""
                                        << "heatkeeper: unknown option \"--frobnicate\"\n" + usage;
        QTest::newRow("unknown before --help: help wins")
            << QStringList{"--frobnicate", "--help"} << 0 << usage << "";
        QTest::newRow("a stray word") << QStringList{"race.hk2"} << 2 << ""
                                      << "heatkeeper: unknown option \"race.hk2\"\n" + usage;
        QTest::newRow("window option without its value") << QStringList{"-style"} << 2 << ""
                                                         << "heatkeeper: unknown option \"-style\"\n" + usage;
    }
    void answersWithoutADisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QTemporaryDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Any attempt to reach a window system ends the process with Qt's own complaint.
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("HEATKEEPER_DATA_DIR", home.path() + "/races");
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(HEATKEEPER_BIN, arguments);
        QVERIFY(p.waitForFinished(30000));
        const QString stdOut = QString::fromUtf8(p.readAllStandardOutput());
        const QString stdErr = QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QVERIFY2(out.isEmpty() ? stdOut.isEmpty() : stdOut.startsWith(out), qPrintable(stdOut));
        QVERIFY2(err.isEmpty() ? stdErr.isEmpty() : stdErr.startsWith(err), qPrintable(stdErr));
        QCOMPARE(p.exitCode(), exitCode);
        // The usage names both ways in and the folder the races are in; nothing was created.
        const QString usage = stdOut + stdErr;
        if (!usage.isEmpty() && !out.startsWith("Heatkeeper ")) {
            QVERIFY(usage.contains("heatkeeper --report "));
            QVERIFY(usage.contains(" --race NAME --format pdf|html|txt|rtf|xlsx --output FILE"));
            QVERIFY(usage.contains("heatkeeper --version"));
            QVERIFY(usage.contains("Races are kept in " + home.path() + "/races\n"));
        }
        QVERIFY(!QFileInfo::exists(home.path() + "/races"));
    }

    // What is not answered on the command line goes to the window, the window system's own
    // options with it.
    void startsTheWindow_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("action");
        QTest::newRow("nothing") << QStringList{} << int(CommandLine::Action::Window);
        QTest::newRow("platform and its value")
            << QStringList{"-platform", "offscreen"} << int(CommandLine::Action::Window);
        QTest::newRow("style with =")
            << QStringList{"-style=fusion", "-reverse"} << int(CommandLine::Action::Window);
        QTest::newRow("a report") << QStringList{"--report", "carnum"} << int(CommandLine::Action::Report);
    }
    void startsTheWindow()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, action);
        QCOMPARE(int(CommandLine::read(QStringList{"heatkeeper"} + arguments).action), action);
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_command_line.moc"
