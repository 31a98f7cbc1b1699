#include "screens/widgets/QrCodeView.h"

#include <QApplication>
#include <QImage>
#include <QtTest>

class TestQrCodeView : public QObject
{
    Q_OBJECT
private slots:
    // At any size the code is drawn with whole pixels per module: every module one flat colour,
    // the one the code gives it, the quiet zone light, and the address under the code.
    void crisp_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("its size hint") << QSize();
        QTest::newRow("odd width") << QSize(301, 400);
        QTest::newRow("wide and low") << QSize(900, 180);
        QTest::newRow("narrow and tall") << QSize(137, 700);
        QTest::newRow("a small square") << QSize(120, 120);
    }
    void crisp()
    {
        QFETCH(QSize, size);
        QrCodeView view;
        const QString address = "http://192.168.100.200:65535/";
        view.setText(address);
        QVERIFY(!view.code().isEmpty());
        view.resize(size.isValid() ? size : view.sizeHint());
        const QImage image = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(image.size(), view.size());

        const QrCode& code = view.code();
        const int module = view.moduleSize(view.size());
        QVERIFY(module >= 1);
        const QRect rect = view.codeRect(view.size());
        QCOMPARE(rect.width(), module * code.size());
        QVERIFY(QRect(QPoint(0, 0), view.size()).contains(rect));
        // The address whole under the code, in smaller type where the view is narrow.
        const QFontMetrics text(view.textFont());
        QVERIFY2(text.horizontalAdvance(address) <= view.width(), qPrintable(QString::number(view.width())));
        QVERIFY(rect.bottom() + text.height() < view.height() + 1);
        if (!size.isValid()) {
            QVERIFY(module >= 4);
            QCOMPARE(view.heightForWidth(view.width()), view.height());
        }
        for (int y = 0; y < code.size(); ++y)
            for (int x = 0; x < code.size(); ++x) {
                const QRgb want = code.dark(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
                for (int py = 0; py < module; ++py)
                    for (int px = 0; px < module; ++px) {
                        const QRgb got = image.pixel(rect.x() + x * module + px, rect.y() + y * module + py);
                        if (got != want)
                            QFAIL(qPrintable(
                                QString("module %1,%2 pixel %3,%4").arg(x).arg(y).arg(px).arg(py)));
                    }
            }
    }

    // The height for a width is the code at the largest whole module size plus the text line.
    void heightForWidth()
    {
        QrCodeView view;
        view.setText("http://192.168.1.23:8080/");
        const int modules = view.code().size();
        const int line = view.fontMetrics().height();
        QCOMPARE(view.heightForWidth(modules * 5), modules * 5 + line);
        QCOMPARE(view.heightForWidth(modules * 5 + modules - 1), modules * 5 + line);
        QVERIFY(view.hasHeightForWidth());

        view.setText(QString());
        QVERIFY(view.code().isEmpty());
        QCOMPARE(view.heightForWidth(500), 0);
        QCOMPARE(view.moduleSize(QSize(500, 500)), 0);
    }
};

QTEST_MAIN(TestQrCodeView)
#include "test_qr_code_view.moc"
