#include "core/QrCode.h"

#include <QtTest>

namespace {

// The 7×7 finder pattern with its top-left module at (x, y): a dark ring, a light ring, a dark
// 3×3 centre, and the light separator around it (where it lies inside the code).
bool finderAt(const QrCode& code, int x, int y)
{
    for (int dy = -1; dy <= 7; ++dy)
        for (int dx = -1; dx <= 7; ++dx) {
            const int cx = x + dx, cy = y + dy;
            if (cx < 0 || cy < 0 || cx >= code.size() || cy >= code.size())
                continue;
            const int ring =
                std::max(std::abs(2 * dx - 6), std::abs(2 * dy - 6)) / 2; // 0 centre .. 4 separator
            const bool dark = ring <= 1 || ring == 3;
            if (code.dark(cx, cy) != dark)
                return false;
        }
    return true;
}

QString modules(const QrCode& code)
{
    QString out;
    for (int y = 0; y < code.size(); ++y)
        for (int x = 0; x < code.size(); ++x)
            out += code.dark(x, y) ? '#' : '.';
    return out;
}

} // namespace

class TestQrCode : public QObject
{
    Q_OBJECT
private slots:
    // The smallest version that holds the text at level M, with the three finder patterns, the
    // timing lines between them and the quiet zone all light.
    void symbol_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("version");
        QTest::newRow("short") << "HK" << 1;
        QTest::newRow("fourteen bytes, the most of version 1") << "http://10.0.0/" << 1;
        QTest::newRow("an address") << "http://192.168.1.23:8080/" << 2;
        QTest::newRow("the longest IPv4 address") << "http://192.168.100.200:65535/" << 3;
        QTest::newRow("non-ASCII, counted as UTF-8") << "Björn Ødegård" << 2;
        QTest::newRow("an IPv6 address") << "http://[fe80::1234:5678:9abc:def0]:65535/" << 3;
    }
    void symbol()
    {
        QFETCH(QString, text);
        QFETCH(int, version);
        const QrCode code = QrCode::encode(text);
        QVERIFY(!code.isEmpty());
        QCOMPARE(code.version(), version);
        const int q = QrCode::QuietZone;
        const int side = 17 + 4 * version;
        QCOMPARE(code.size(), side + 2 * q);

        for (int i = 0; i < code.size(); ++i)
            for (int m = 0; m < q; ++m) {
                QVERIFY(!code.dark(i, m));
                QVERIFY(!code.dark(i, code.size() - 1 - m));
                QVERIFY(!code.dark(m, i));
                QVERIFY(!code.dark(code.size() - 1 - m, i));
            }

        QVERIFY(finderAt(code, q, q));
        QVERIFY(finderAt(code, q + side - 7, q));
        QVERIFY(finderAt(code, q, q + side - 7));
        QVERIFY(!finderAt(code, q + side - 7, q + side - 7));
        for (int i = 8; i < side - 8; ++i) {
            QCOMPARE(code.dark(q + i, q + 6), i % 2 == 0);
            QCOMPARE(code.dark(q + 6, q + i), i % 2 == 0);
        }
    }

    // Addresses one character apart give codes of one size that differ.
    void textsDiffer()
    {
        const QrCode a = QrCode::encode("http://192.168.1.23:8080/");
        const QrCode b = QrCode::encode("http://192.168.1.24:8080/");
        QCOMPARE(a.size(), b.size());
        QVERIFY(modules(a) != modules(b));
        QCOMPARE(modules(QrCode::encode("http://192.168.1.23:8080/")), modules(a));
    }

    // What no code holds gives an empty one.
    void nothingToShow_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("too long for version 40") << QString(2400, u'x');
        QTest::newRow("a NUL") << QString("http://a/") + QChar(0) + "b";
    }
    void nothingToShow()
    {
        QFETCH(QString, text);
        const QrCode code = QrCode::encode(text);
        QVERIFY(code.isEmpty());
        QCOMPARE(code.size(), 0);
        QCOMPARE(code.version(), 0);
    }
};

QTEST_GUILESS_MAIN(TestQrCode)
#include "test_qr_code.moc"
