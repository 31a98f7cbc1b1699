/*
 * Checks that SettingsCode turns RaceSettings into an eight-character code and back.
 * encodeDefaults pins the exact code for default settings and for a changed set. The data-driven
 * decode test feeds codes with out-of-range, non-digit, short and over-wide characters. Each case
 * decodes with RaceSettings{} as the fallback and compares every decoded field with its row.
 */
#include "store/RaceSettings.h"

#include <QtTest>

class TestSettingsCode : public QObject
{
    Q_OBJECT
private slots:
    void encodeDefaults()
    {
        // Default-built settings must give the same code as the start-up row of decode_data.
        QCOMPARE(SettingsCode::encode(RaceSettings{}), QString("1JGoFYN "));
        RaceSettings s;
        s.AnnounceStyle = 4;
        s.TieTime = 2.0;
        s.EndTime = 60;
        s.LanesUsedMask = 7;
        s.fastPrinter = false;
        s.teamPerPage = false;
        s.textLogs = true;
        QCOMPARE(SettingsCode::encode(s), QString("4T|7SNC "));
        // The tie is encoded as tenths, so 0.3 must land on step 3 even though the product falls
        // just below 3.
        s.TieTime = 0.3; // 0.3 * 10 is 2.9999...; rounding keeps the step
        // Step 3 is written as the character 64 + 3 in the second position.
        QCOMPARE(SettingsCode::encode(s).at(1), QChar(64 + 3));
    }

    void decode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("gNum");
        QTest::addColumn<int>("style");
        QTest::addColumn<double>("tie");
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("laneBits");
        QTest::addColumn<bool>("fast");
        QTest::addColumn<bool>("teamPage");
        QTest::addColumn<bool>("logs");
        QTest::addColumn<bool>("hints");
        // Columns follow addColumn order: code, gNum, then the expected decoded values.
        QTest::newRow("start-up values") << "1JGoFYN "
                                         << "N" << 1 << 1.0 << 7 << 63 << true << true << false << false;
        QTest::newRow("tie Z is 2.6 ms: default")
            << "1ZGoFYN "
            << "Y" << 1 << 1.0 << 7 << 63 << true << true << false << true;
        QTest::newRow("end ~ is 62 s: default")
            << "1J~oFYN "
            << "N" << 1 << 1.0 << 7 << 63 << true << true << false << false;
        QTest::newRow("X printer slow, y team no")
            << "1JGoXyC "
            << "N" << 1 << 1.0 << 7 << 63 << false << false << true << false;
        QTest::newRow("style 7 kept, tie 0.0, end 0")
            << "7@@3SNN "
            << "" << 7 << 0.0 << 0 << 3 << false << false << false << true;
        QTest::newRow("style not a digit counts 0")
            << "aT|7FYN "
            << "N" << 0 << 2.0 << 60 << 7 << true << true << false << false;
        // With only the style character present, tie 1.0 and end 7 match the start-up row, while
        // lanes and every flag come out zero or false.
        QTest::newRow("short code: the rest out of range")
            << "2"
            << "N" << 2 << 1.0 << 7 << 0 << false << false << false << false;
        // The literal is split so that the following F is not read as more hex digits of \x7f. The
        // expected mask is (127 - 48) % 64 = 15.
        QTest::newRow("lanes: higher bits ignored")
            << "1JG\x7f"
               "FYN "
            << "N" << 1 << 1.0 << 7 << (0x7f - 48) % 64 << true << true << false << false;
    }

    void decode()
    {
        QFETCH(QString, code);
        QFETCH(QString, gNum);
        // The third argument supplies the values kept when a character is out of range.
        auto d = SettingsCode::decode(code, gNum, RaceSettings{});
        QTEST(d.settings.AnnounceStyle, "style");
        QTEST(d.settings.TieTime, "tie");
        QTEST(d.settings.EndTime, "end");
        QTEST(d.laneBits, "laneBits");
        QTEST(d.settings.fastPrinter, "fast");
        QTEST(d.settings.teamPerPage, "teamPage");
        QTEST(d.settings.textLogs, "logs");
        QTEST(d.settings.showHints, "hints");
    }
};

QTEST_GUILESS_MAIN(TestSettingsCode)
#include "test_settings_code.moc"
