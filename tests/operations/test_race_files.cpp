/*
 * Qt tests for how races are kept as files in the data folder: race name normalization, opening or
 * creating a race from the templates, save-as, deletion, an all-or-nothing copy, the protection of
 * Pinewood, and the choice of race at start-up. Each test gets a fresh temporary data folder and a
 * RaceSession already open on "Pinewood". ScriptedDialogs hands out queued answers in order and
 * records each text, file dialog, button set and default button, so the tests can check what was
 * asked and in what sequence. cleanup fails any test that leaves a queued answer unused.
 */
#include "core/HkError.h"
#include "operations/RaceSession.h"
#include "store/DataFolder.h"
#include "store/GroupTable.h"
#include "store/RaceFiles.h"
#include "support/ScriptedDialogs.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using B = Dialogs::Button;

// Every test gets a new folder, dialog script and session from init; nothing carries over from one
// test to the next.
class TestRaceFiles : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Members are destroyed in reverse order, so the session goes before the dialogs and the
    // folder it refers to.
    std::unique_ptr<DataFolder> m_folder;
    ScriptedDialogs m_dialogs;
    std::unique_ptr<RaceSession> m_session;

    // Joins with "/" and keeps spaces, so names such as "Spring racers.dat" work as they stand.
    QString path(const QString& name) const { return m_folder->path() + "/" + name; }

    // Goes through the open session's store, so the racer lands in whichever race is open at the
    // time.
    void addRacer(int car, const QString& first)
    {
        RacerRow r;
        r.CAR_NUM = car;
        r.FIRST = first;
        r.RUNNING = true;
        m_session->store().insertRacer(r);
    }

    // A racer without a car number shows up as -1 rather than being dropped.
    QList<int> cars() const
    {
        QList<int> out;
        for (const auto& r : m_session->store().racerList(RacerListOrder::ByCarNumber))
            out << r.CAR_NUM.value_or(-1);
        return out;
    }

private slots:
    // The tests below expect ensureInstalled to put the template files in place, such as "Pinewood
    // racers.dat", "teams.idx" and "group.dat". The dialog script is cleared before the session is
    // built, so it starts with no answers left from an earlier test.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_folder = std::make_unique<DataFolder>(m_dir->path());
        m_folder->ensureInstalled();
        m_dialogs.clear();
        m_session = std::make_unique<RaceSession>(*m_folder, m_dialogs);
        m_session->OpenDataFiles("Pinewood");
    }

    void cleanup()
    {
        // The session is reset here, before the next init replaces the folder it points into.
        QVERIFY2(m_dialogs.scriptDone(), "a scripted answer was never asked for");
        m_session.reset();
    }

    // "@" in input and notices stands for the data folder path and is replaced in the test. picked
    // tells whether the name came from the file dialog rather than being typed, and notices lists
    // the expected messages in order.
    void normalizeRaceName_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("picked");
        QTest::addColumn<QString>("expected"); // empty: refused
        QTest::addColumn<QStringList>("notices");
        const QString eight =
            "The name you use is limited to 8 characters.\n\n   The name that will be used is ";
        const QString spaces = "Spaces in name not allowed. Removed.";
        // The space is removed, giving "springrace" (10 characters), which is cut to "springra".
        // That raises two notices: spaces first, then the eight-character message.
        QTest::newRow("spring race.hk2")
            << "@/spring race.hk2" << true << "springra" << QStringList{spaces, eight + "springra"};
        // A path into the data folder written with a backslash still counts as the data folder, so
        // there is no notice.
        QTest::newRow("backslash folder") << "@\\Spring.hk2" << true << "Spring" << QStringList{};
        QTest::newRow("typed name") << "Cub Scouts" << false << "CubScout"
                                    << QStringList{spaces, eight + "CubScout"};
        // Each removed space raises its own notice.
        QTest::newRow("two spaces") << "a b c" << false << "abc" << QStringList{spaces, spaces};
        QTest::newRow("first dot cuts") << "race.2024.hk2" << false << "race" << QStringList{};
        // A file picked outside the data folder keeps its base name and raises one notice. The
        // next row checks the same with a drive-letter path.
        QTest::newRow("outside the data folder")
            << "/tmp/other/Fall.hk2" << true << "Fall"
            << QStringList{"Folders other than @ not allowed.\nOnly files in @ will be used."};
        QTest::newRow("windows path")
            << "C:\\Races\\Den4.hk2" << true << "Den4"
            << QStringList{"Folders other than @ not allowed.\nOnly files in @ will be used."};
        // Nothing comes before the dot, so the name is refused.
        QTest::newRow("empty") << ".hk2" << false << ""
                               << QStringList{"A race needs a name. Nothing was changed."};
        QTest::newRow("invalid character") << "a*b" << false << ""
                                           << QStringList{"The name a*b cannot be used: a race name may not "
                                                          "hold the character *.\nNothing was changed."};
        // 0xD800 is 55296, the code the notice quotes for the lone surrogate.
        const QString lone = QString("ab") + QChar(0xD800) + "c";
        QTest::newRow("unpaired surrogate")
            << lone << false << ""
            << QStringList{"The name " + lone +
                           " cannot be used: a race name may not hold the character with code 55296.\n"
                           "Nothing was changed."};
        // The emoji is a surrogate pair that counts as one character, so seven letters plus the
        // pair make eight and the name is kept whole.
        const QString face = QString::fromUtf8("😀");
        QTest::newRow("a pair is one character")
            << "abcdefg" + face << false << "abcdefg" + face << QStringList{};
        // Nine characters are cut to eight, and both halves of the pair are dropped together.
        QTest::newRow("the cut never halves a pair")
            << "abcdefgh" + face << false << "abcdefgh" << QStringList{eight + "abcdefgh"};
        // The eighth character is e with a combining accent. The whole cluster goes, leaving seven
        // letters rather than a bare e.
        QTest::newRow("nor parts a letter from its accent")
            << QString::fromUtf8("abcdefge\u0301z") << false << "abcdefg" << QStringList{eight + "abcdefg"};
    }

    void normalizeRaceName()
    {
        QFETCH(QString, input);
        QFETCH(bool, picked);
        QFETCH(QString, expected);
        QFETCH(QStringList, notices);
        // Notices show the folder with native separators, while the input uses the raw path.
        const QString native = QDir::toNativeSeparators(m_folder->path());
        input.replace("@", m_folder->path());
        for (QString& n : notices)
            n.replace("@", native);
        // An empty optional means the name was refused; it compares as an empty string against the
        // expected value.
        auto name = NormalizeRaceName(input, m_dialogs, *m_folder, picked);
        QCOMPARE(name.value_or(QString()), expected);
        QCOMPARE(m_dialogs.texts("notice"), notices);
    }

    // The leftover Spring table holds car 42 but not car 7. Getting exactly {42} proves the table
    // was reused, not rebuilt from the templates or from Pinewood.
    void openCreatesFromTemplatesAndNeverOverwrites()
    {
        QSignalSpy opened(m_session.get(), &RaceSession::raceOpened);
        // leftover table file of a race without marker: kept as it is
        QFile::copy(path("Pinewood racers.dat"), path("Spring racers.dat"));
        addRacer(7, "Kept"); // into Pinewood, after the copy
        {
            // The connection is closed at the end of the block, before the session opens the file.
            SqlConnection c(path("Spring racers.dat"));
            c.exec("INSERT INTO Racers (CAR_NUM, FIRST) VALUES (42, 'Left')");
        }
        // A file name that does not exist yet makes openOrCreateRace create the race.
        m_dialogs.answerFile(path("Spring.hk2"));
        m_session->openOrCreateRace();
        QCOMPARE(m_session->RaceName(), QString("Spring"));
        QCOMPARE(m_dialogs.fileDialogs.at(0).title, QString("Open or Start New Database"));
        QCOMPARE(m_dialogs.fileDialogs.at(0).filter, QString("HK (*.hk2)|*.hk2"));
        // Every file raceFiles("Spring") names must exist after creation.
        for (const QString& f : RaceFiles::raceFiles("Spring"))
            QVERIFY2(QFile::exists(path(f)), qPrintable(f));
        QCOMPARE(cars(), QList<int>{42});
        QCOMPARE(opened.count(), 1);
        // the new race starts with the program-level rows
        QCOMPARE(m_session->store().group().row(1).G_NAME, QString("GroupA"));
        // "Group.dat" remembers the race for the next start
        QCOMPARE(GroupTable(path("group.dat")).row(4).G_NAME, QString("Spring"));

        // opening it again just opens it
        m_dialogs.answerFile(path("SPRING.hk2"));
        // Another spelling of an existing race opens the same data, and the race takes the new
        // spelling as its name.
        m_session->openOrCreateRace();
        QCOMPARE(m_session->RaceName(), QString("SPRING"));
        QCOMPARE(cars(), QList<int>{42});
        // The check holds on case-sensitive and case-insensitive file systems alike. It fails only
        // if the tables were moved to the new spelling and no "Spring racers.dat" is left.
        QVERIFY(!QFile::exists(path("SPRING racers.dat")) || QFile::exists(path("Spring racers.dat")));

        // a cancelled dialog changes nothing
        m_dialogs.answerFile(std::nullopt);
        m_session->openOrCreateRace();
        QCOMPARE(m_session->RaceName(), QString("SPRING"));
    }

    // With one template missing, creation fails with a single notice that names the file in
    // quotes. Pinewood stays open with its racer, and not even the Fall marker is left behind.
    void createWithMissingTemplateKeepsTheOpenRace()
    {
        addRacer(1, "Ann");
        QFile::remove(path("teams.idx"));
        m_dialogs.answerFile(path("Fall.hk2"));
        m_session->openOrCreateRace();
        QCOMPARE(m_dialogs.texts("notice").size(), 1);
        QVERIFY(m_dialogs.texts("notice").at(0).contains("\"teams.idx\""));
        QCOMPARE(m_session->RaceName(), QString("Pinewood"));
        QCOMPARE(cars(), QList<int>{1});
        QVERIFY(!QFile::exists(path("Fall racers.dat")));
        QVERIFY(!QFile::exists(path("Fall.hk2")));
    }

    void createInUnwritableFolderKeepsTheOpenRace()
    {
        // Root ignores folder permissions, so creation would succeed and the test would say
        // nothing.
        if (geteuid() == 0)
            QSKIP("root writes into read-only folders");
        QFile::setPermissions(m_folder->path(), QFile::ReadOwner | QFile::ExeOwner);
        m_dialogs.answerFile(path("Fall.hk2"));
        m_session->openOrCreateRace();
        // Write access is restored before the checks, because a failing QCOMPARE returns early and
        // the temporary folder could not be removed otherwise.
        QFile::setPermissions(m_folder->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(m_dialogs.texts("notice").size(), 1);
        QCOMPARE(m_session->RaceName(), QString("Pinewood"));
    }

    void saveAs()
    {
        addRacer(1, "Ann");
        // The check at 205 shows that save-as carries the in-effect value into the copy.
        m_session->settings().EndTime = 9; // in effect, not yet stored
        const QString confirm = "SAVE AS is ONLY used to save Pinewood under\na DIFFERENT name (e.g. use  "
                                "Pinewood as a\ntemplate for a "
                                "new race.) All Pinewood data is \nautomatically and frequently saved by "
                                "Heatkeeper.\n\n\"Yes\" to Save "
                                "Pinewood under a different name.\nand to make that name the current "
                                "race.\n\n\"Cancel\" to return to "
                                "Pinewood.";

        // declined at the first question
        m_dialogs.answer(B::Cancel);
        // After Cancel nothing more is asked; cleanup would fail on any unused answer.
        m_session->saveRaceAs();
        QCOMPARE(m_dialogs.texts("confirm"), QStringList{confirm});
        QCOMPARE(m_dialogs.buttonSets.last(), (QList<B>{B::Yes, B::Cancel}));

        // onto a new name
        m_dialogs.answer(B::Yes).answerFile(path("Copy.hk2"));
        m_session->saveRaceAs();
        QCOMPARE(m_session->RaceName(), QString("Copy"));
        QCOMPARE(cars(), QList<int>{1});
        QCOMPARE(m_session->settings().EndTime, 9);
        QCOMPARE(m_dialogs.fileDialogs.last().title, QString("Save As or Copy existing to new name."));

        // onto an existing race: Cancel leaves it, OK overwrites it
        addRacer(2, "Bo");
        const QString exists =
            "File name Pinewood already exists!\nOK will overwrite the old file.\nCancel will exit "
            "with no change.";
        // Clearing resets the recorded texts and default buttons, so the checks that follow see
        // only this call.
        m_dialogs.clear();
        // The third answer goes to the overwrite question.
        m_dialogs.answer(B::Yes).answerFile(path("Pinewood.hk2")).answer(B::Cancel);
        m_session->saveRaceAs();
        QCOMPARE(m_dialogs.texts("confirm").last(), exists);
        // Replacing a race is never Enter's choice; the opening question erases nothing.
        QCOMPARE(m_dialogs.defaultButtons, (QList<std::optional<B>>{std::nullopt, B::Cancel}));
        QCOMPARE(m_session->RaceName(), QString("Copy"));
        // Copy (cars 1 and 2) replaces Pinewood's files and becomes the open race under the name
        // Pinewood.
        m_dialogs.answer(B::Yes).answerFile(path("Pinewood.hk2")).answer(B::Ok);
        m_session->saveRaceAs();
        QCOMPARE(m_session->RaceName(), QString("Pinewood"));
        QCOMPARE(cars(), (QList<int>{1, 2}));

        // the same name exactly is ignored; another letter case reopens under that spelling
        m_dialogs.clear();
        // The identical name raises one notice and asks nothing more, so only two answers are
        // queued.
        m_dialogs.answer(B::Yes).answerFile(path("Pinewood.hk2"));
        m_session->saveRaceAs();
        QCOMPARE(m_dialogs.texts("notice"),
                 QStringList{"Old file name and new file name are\n      the same. Save As ignored."});
        // A spelling that differs only in letter case goes through the overwrite question and
        // reopens the race as PINEWOOD.
        m_dialogs.answer(B::Yes).answerFile(path("PINEWOOD.hk2")).answer(B::Ok);
        m_session->saveRaceAs();
        QCOMPARE(m_session->RaceName(), QString("PINEWOOD"));
        QCOMPARE(cars(), (QList<int>{1, 2}));
    }

    void deleteRaces()
    {
        const QString warn =
            "YOU ARE ABOUT TO DELETE SELECTED FILES\n\nWITH NO HOPE OF RETRIEVAL, CONTINUE???\n";
        const QString pinewood =
            "          Deleting PINEWOOD is not allowed.\n\nIf you wish to reuse it, choose "
            "Clear Heat Data\nand then delete the individual racers manually.";
        // Pinewood is refused in any letter case. Each round answers the warning with Ok and then
        // picks the file.
        for (const QString& name : {QString("pinewood"), QString("PineWood"), QString("PINEWOOD")}) {
            m_dialogs.answer(B::Ok).answerFile(path(name + ".hk2"));
            m_session->deleteRace();
            QCOMPARE(m_dialogs.texts("notice").last(), pinewood);
        }
        QCOMPARE(m_dialogs.texts("confirm").first(), warn);
        // The deletion warning defaults to Cancel.
        QCOMPARE(m_dialogs.defaultButtons.first(), std::optional<B>(B::Cancel));
        QVERIFY(m_folder->exists("Pinewood.hk2"));

        // another race: deleted with its logs, the open race stays
        QVERIFY(!RaceFiles(*m_folder).createRace("Old"));
        // An empty text log with the race's name shows that deletion removes log files too.
        QFile log(path("Old racers.txt"));
        QVERIFY(log.open(QIODevice::WriteOnly));
        log.close();
        // A lowercase pick still deletes "Old". The notice quotes the name as picked.
        m_dialogs.answer(B::Ok).answerFile(path("old.hk2"));
        m_session->deleteRace();
        QCOMPARE(m_dialogs.texts("notice").last(), QString("  old - Dataset deleted."));
        QVERIFY(!QFile::exists(path("Old.hk2")));
        QVERIFY(!QFile::exists(path("Old racers.txt")));
        QVERIFY(!QFile::exists(path("Old heats.dat")));
        QCOMPARE(m_session->RaceName(), QString("Pinewood"));

        // a race that is not there
        m_dialogs.answer(B::Ok).answerFile(path("Gone.hk2"));
        m_session->deleteRace();
        QCOMPARE(m_dialogs.texts("notice").last(), QString("Database Gone does not exist!!"));
        QCOMPARE(m_session->RaceName(), QString("Pinewood"));

        // the open race: asked again, then Pinewood opens on the Setup tab
        m_dialogs.answerFile(path("Spring.hk2"));
        m_session->openOrCreateRace();
        QSignalSpy setup(m_session.get(), &RaceSession::showPageRequested);
        // The third answer goes to the active-dataset question; Cancel keeps Spring open and on
        // disk.
        m_dialogs.answer(B::Ok).answerFile(path("spring.hk2")).answer(B::Cancel);
        m_session->deleteRace();
        QCOMPARE(m_session->RaceName(), QString("Spring"));
        QVERIFY(QFile::exists(path("Spring.hk2")));
        m_dialogs.answer(B::Ok).answerFile(path("spring.hk2")).answer(B::Yes);
        m_session->deleteRace();
        // The active-dataset question uses \r line breaks and defaults to Cancel.
        QCOMPARE(
            m_dialogs.texts("confirm").last(),
            QString("  You are about to delete the ACTIVE dataset.\r(Pinewood will become the new active "
                    "dataset.)\r\r          YES to delete, CANCEL to exit."));
        QCOMPARE(m_dialogs.defaultButtons.last(), std::optional<B>(B::Cancel));
        QCOMPARE(m_session->RaceName(), QString("Pinewood"));
        QCOMPARE(setup.count(), 1);
        QVERIFY(!QFile::exists(path("Spring.hk2")));
    }

    void saveAsReplacesAllOrNothing_data()
    {
        // Going by the row names, renames 1 to 9 set Dest's old files aside with the marker last,
        // and renames 10 to 18 move the new files into place.
        QTest::addColumn<int>("failAt"); // the rename that fails, counted from 1; 0: none
        QTest::newRow("every rename works") << 0;
        QTest::newRow("the first old file cannot go aside") << 1;
        QTest::newRow("an old file in the middle cannot go aside") << 5;
        QTest::newRow("the old marker cannot go aside") << 9;
        QTest::newRow("the first new file cannot take its place") << 10;
        QTest::newRow("a new file in the middle cannot take its place") << 14;
        QTest::newRow("the new marker cannot take its place") << 18;
    }

    void saveAsReplacesAllOrNothing()
    {
        QFETCH(int, failAt);
        // A local subclass that makes exactly one call to the virtual renameFile fail.
        class FailingRename : public RaceFiles
        {
        public:
            FailingRename(const DataFolder& folder, int failAt) : RaceFiles(folder), m_failAt(failAt) {}

        protected:
            bool renameFile(const QString& from, const QString& to) const override
            {
                // The counter rises on every call and starts from 1, so failAt 0 never matches.
                // The failing call returns false without touching the files, and every other call
                // does the real rename.
                return ++m_calls != m_failAt && RaceFiles::renameFile(from, to);
            }

        private:
            int m_failAt;
            // Mutable, because renameFile is const.
            mutable int m_calls = 0;
        };
        // Each race gets one racer and a marker with its own name appended, so the contents show
        // which race's files ended up under which name.
        for (const QString& name : {QString("Src"), QString("Dest")}) {
            QVERIFY(!RaceFiles(*m_folder).createRace(name));
            SqlConnection c(path(name + " racers.dat"));
            c.exec("INSERT INTO Racers (CAR_NUM, FIRST) VALUES (1, ?)", {name});
            QFile marker(path(name + ".hk2"));
            QVERIFY(marker.open(QIODevice::WriteOnly | QIODevice::Append));
            marker.write(name.toUtf8());
        }
        auto contents = [this](const QString& race) {
            QList<QByteArray> out;
            for (const QString& f : RaceFiles::raceFiles(race)) {
                QFile in(path(f));
                // An absent file reads as "missing", so a gap shows up as a mismatch rather than a
                // shorter list.
                out << (in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("missing"));
            }
            return out;
        };
        const QList<QByteArray> source = contents("Src");
        const QList<QByteArray> before = contents("Dest");
        const QStringList filesBefore = QDir(m_folder->path()).entryList(QDir::Files);

        const std::optional<QString> error = FailingRename(*m_folder, failAt).copyRace("Src", "Dest");

        QCOMPARE(error.has_value(), failAt != 0);
        if (error)
            QVERIFY2(error->endsWith("Nothing was changed."), qPrintable(*error));
        // On success Dest holds Src's contents; on any failure it is back to its old contents.
        QCOMPARE(contents("Dest"), failAt == 0 ? source : before);
        QCOMPARE(contents("Src"), source);
        // No temporary or set-aside file is left behind.
        QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files), filesBefore);
    }

    void pinewoodIsNeverDeleted_data()
    {
        QTest::addColumn<QString>("race");
        // An empty list means deleteRace on the whole race; otherwise removeRaceFiles is called
        // with just these files.
        QTest::addColumn<QStringList>("files"); // empty: the whole race
        QTest::newRow("Pinewood") << "Pinewood" << QStringList{};
        QTest::newRow("PINEWOOD") << "PINEWOOD" << QStringList{};
        // A Pinewood table in lowercase, listed under another race's name, must still be refused.
        QTest::newRow("its tables, named as another race's")
            << "Other" << QStringList{"Other racers.dat", "pinewood racers.dat"};
        QTest::newRow("the template marker") << "Other" << QStringList{"PINEWOOD.hk2"};
        QTest::newRow("a template table") << "Other" << QStringList{"Heats.dat"};
    }

    void pinewoodIsNeverDeleted()
    {
        QFETCH(QString, race);
        QFETCH(QStringList, files);
        QVERIFY(!RaceFiles(*m_folder).createRace("Other"));
        m_session->CloseRaceTables();
        const QStringList before = QDir(m_folder->path()).entryList(QDir::Files);
        RaceFiles raceFiles(*m_folder);
        // The call must throw HkError. The listing check below then shows no file was removed
        // before the throw, not even "Other racers.dat".
        QVERIFY_THROWS_EXCEPTION(HkError, files.isEmpty() ? raceFiles.deleteRace(race)
                                                          : raceFiles.removeRaceFiles(race, files));
        QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files), before);
    }

    void startFileName()
    {
        // the last race named in "Group.dat" opens; a missing one falls back to Pinewood
        QVERIFY(!RaceFiles(*m_folder).createRace("Spring"));
        // Opening Spring records it in "Group.dat"; its tables are then closed so a new session
        // can open them.
        m_session->OpenDataFiles("Spring");
        m_session->CloseRaceTables();
        RaceSession next(*m_folder, m_dialogs);
        next.GetStartFileName();
        QCOMPARE(next.RaceName(), QString("Spring"));
        next.CloseRaceTables();
        // Without its marker the remembered race counts as missing.
        QFile::remove(path("Spring.hk2"));
        RaceSession third(*m_folder, m_dialogs);
        third.GetStartFileName();
        QCOMPARE(third.RaceName(), QString("Pinewood"));
        third.CloseRaceTables();

        // a race whose tables cannot be opened: reported, then Pinewood
        QVERIFY(!RaceFiles(*m_folder).createRace("Broken"));
        m_session->OpenDataFiles("Broken");
        m_session->CloseRaceTables();
        // The marker stays but one table is gone, so the open fails at the table. That gives a
        // single critical message naming the file, then Pinewood.
        QFile::remove(path("Broken heats.dat"));
        RaceSession fourth(*m_folder, m_dialogs);
        fourth.GetStartFileName();
        QCOMPARE(fourth.RaceName(), QString("Pinewood"));
        QCOMPARE(m_dialogs.texts("critical").size(), 1);
        QVERIFY(m_dialogs.texts("critical").at(0).contains("Broken heats.dat"));
    }
};

// Runs the tests without a GUI application. The moc include is needed because the Q_OBJECT class
// is declared in this .cpp.
QTEST_GUILESS_MAIN(TestRaceFiles)
#include "test_race_files.moc"
