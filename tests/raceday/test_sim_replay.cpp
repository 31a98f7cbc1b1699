#include "KorvexSim.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The simulator's log of the blocks it sent is what the race day reads the timer's times from,
// and a race is replayed by giving the log back as fixed results: each line must read back as
// the very bytes that were sent.
class TestSimReplay : public QObject
{
    Q_OBJECT
private slots:
    void sentLineReplaysTheBlock_data()
    {
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("finishers") << QByteArray("#3 \r 25012 \r#1 \r 26000 \r#4 \r 70000 \r!")
                                   << QByteArray("3:2.5012 1:2.6000 4:7.0000");
        QTest::newRow("a time under a second") << QByteArray("#2 \r 9005 \r!") << QByteArray("2:0.9005");
        QTest::newRow("nobody finished") << QByteArray("!") << QByteArray("raw:!");
        QTest::newRow("cut short") << QByteArray("#1 \r 250") << QByteArray("raw:#1 \\r 250");
        QTest::newRow("junk") << QByteArray("#?\\ \x80~\n!") << QByteArray("raw:#?\\\\ \\x80~\\n!");
    }

    void sentLineReplaysTheBlock()
    {
        QFETCH(QByteArray, block);
        QFETCH(QByteArray, line);
        QCOMPARE(KorvexSim::resultsLine(block), line);

        QTemporaryDir dir;
        QFile results(dir.filePath("results.txt"));
        QVERIFY(results.open(QIODevice::WriteOnly));
        results.write(line + "\n");
        results.close();
        SimOptions options;
        options.resultsPath = results.fileName();
        KorvexSim sim(options);
        QString error;
        QVERIFY2(sim.open(&error), qPrintable(error));
        QCOMPARE(sim.resultBlock(63), block);
    }
};

QTEST_GUILESS_MAIN(TestSimReplay)
#include "test_sim_replay.moc"
