#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// A second start brings the running window to the front and ends at once with code 0.
class TestSingleInstance : public QObject
{
    Q_OBJECT
private slots:
    void secondStartRestoresTheFirst()
    {
        QTemporaryDir dir;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HEATKEEPER_DATA_DIR", dir.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // No timer: the first start stays in its timer question while the second one comes.
        env.insert("HEATKEEPER_PORTS", dir.filePath("no-timer"));

        QProcess first;
        first.setProcessEnvironment(env);
        first.start(HEATKEEPER_BIN);
        QVERIFY(first.waitForStarted());
        // running once the race is open: its files exist, and the lock is held and the first
        // listens for a second start since before it opened the race
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir.path() + "/Pinewood racers.dat"), 20000);

        QProcess second;
        second.setProcessEnvironment(env);
        second.start(HEATKEEPER_BIN);
        QVERIFY(second.waitForFinished(15000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);
        QByteArray log;
        QTRY_VERIFY_WITH_TIMEOUT(
            (log += first.readAllStandardError()).contains("brought to the front by a second start"), 10000);
        first.kill();
        first.waitForFinished(5000);
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
