#include "operations/GroupTablePortMemory.h"
#include "operations/RaceSession.h"
#include "store/DataFolder.h"
#include "store/GroupTable.h"
#include "store/RaceSettings.h"
#include "store/SqlConnection.h"
#include "support/ScriptedDialogs.h"

#include <QTemporaryDir>
#include <QtTest>

// The session reads a race's settings from its group table when it opens the race, and writes
// them back there.
class TestSessionSettings : public QObject
{
    Q_OBJECT
private slots:
    // Opening a race brings its group table to five rows; a sixth is never read, only overwritten.
    void groupTableRows_data()
    {
        QTest::addColumn<int>("rowsBefore");
        QTest::addColumn<int>("rowsAfter");
        QTest::addColumn<bool>("settingsRead");
        QTest::newRow("3 rows") << 3 << 5 << false;
        QTest::newRow("4 rows") << 4 << 5 << false;
        QTest::newRow("5 rows") << 5 << 5 << true;
        QTest::newRow("6 rows") << 6 << 6 << false;
    }

    void groupTableRows()
    {
        QFETCH(int, rowsBefore);
        QFETCH(int, rowsAfter);
        QFETCH(bool, settingsRead);
        QTemporaryDir dir;
        DataFolder folder(dir.path());
        folder.ensureInstalled();
        {
            GroupTable g(folder.resolve("Pinewood group.dat"));
            g.setRow(5, "3T|7SNC", "Y");
            for (int i = 5; i < rowsBefore; ++i)
                g.appendRow("extra", "");
        }
        if (rowsBefore < 5) {
            SqlConnection c(folder.resolve("Pinewood group.dat"));
            c.exec("DELETE FROM Groups WHERE _RecordID > ?", {rowsBefore});
        }
        ScriptedDialogs dialogs;
        RaceSession session(folder, dialogs);
        session.settings().EndTime = 12;
        session.OpenDataFiles("Pinewood");
        GroupTable g = session.store().group();
        QCOMPARE(g.rowCount(), rowsAfter);
        QCOMPARE(session.settings().EndTime, settingsRead ? 60 : 12);
        if (rowsBefore == 3)
            QCOMPARE(g.row(4).G_NAME, QString("Pinewood"));
        // whatever was read or kept is what stands in the last row now
        QCOMPARE(g.row(rowsAfter).G_NAME.left(7), SettingsCode::encode(session.settings()).left(7));
        QCOMPARE(g.row(1).G_NAME, QString("GroupA"));
    }

    // The port the timer was found on is remembered in row 5 of the program's "Group.dat",
    // beside the rows the other settings use, which it leaves alone.
    void portMemoryIsRowFiveOfTheProgramTable()
    {
        QTemporaryDir dir;
        DataFolder folder(dir.path());
        folder.ensureInstalled();
        {
            GroupTable program(folder.resolve("Group.dat"));
            program.setName(4, "Spring");
            program.setName(5, "1JGoFYNC");
        }

        GroupTablePortMemory memory(dir.path());
        QCOMPARE(memory.loadName(), QString("1JGoFYNC"));
        memory.storeName("1JGoFYNG");
        QCOMPARE(GroupTable(folder.resolve("Group.dat")).row(5).G_NAME, QString("1JGoFYNG"));
        QCOMPARE(GroupTable(folder.resolve("Group.dat")).row(4).G_NAME, QString("Spring"));
        QCOMPARE(memory.loadName(), QString("1JGoFYNG"));
    }
};

QTEST_GUILESS_MAIN(TestSessionSettings)
#include "test_session_settings.moc"
