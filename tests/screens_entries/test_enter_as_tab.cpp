/*
 * Checks that Enter acts as Tab on a window whose tab widget holds two pages. Window builds the
 * controls, hands the window and the tab widget to EnterAsTab, and shows the window. enter()
 * clicks a key on whatever has the focus and returns the name of the control that has the focus
 * afterwards. One test walks Return and keypad Enter through both pages. The other edits a grid
 * cell and checks that the cell is committed before the focus moves.
 */
#include "app/EnterAsTab.h"
#include "app/HkApplication.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtTest>

// Enter as Tab on a window of two screens: forward through tab stops, wrapping inside the
// screen, the control's own handling of the key first.
class TestEnterAsTab : public QObject
{
    Q_OBJECT

    struct Window
    {
        QWidget window;
        QTabWidget* pages = new QTabWidget(&window);
        QWidget* one = new QWidget;
        QWidget* two = new QWidget;
        QLineEdit* a = new QLineEdit(one);
        QPushButton* noStop = new QPushButton("x", one);
        QLineEdit* b = new QLineEdit(one);
        QLineEdit* hidden = new QLineEdit(one);
        QLineEdit* disabled = new QLineEdit(one);
        QTableWidget* grid = new QTableWidget(3, 1, one);
        QLineEdit* c = new QLineEdit(two);
        QLineEdit* d = new QLineEdit(two);
        // Counted from a's returnPressed, so a test can tell that the line edit handled Return
        // itself.
        int returns = 0;

        Window()
        {
            window.setObjectName("window");
            a->setObjectName("a");
            b->setObjectName("b");
            c->setObjectName("c");
            d->setObjectName("d");
            grid->setObjectName("grid");
            auto* l1 = new QVBoxLayout(one);
            for (QWidget* w : {static_cast<QWidget*>(a), static_cast<QWidget*>(noStop),
                               static_cast<QWidget*>(b), static_cast<QWidget*>(hidden),
                               static_cast<QWidget*>(disabled), static_cast<QWidget*>(grid)})
                l1->addWidget(w);
            auto* l2 = new QVBoxLayout(two);
            l2->addWidget(c);
            l2->addWidget(d);
            // These three lines keep noStop, hidden and disabled out of the tab chain, so from a
            // the walk goes to b and then to grid.
            noStop->setFocusPolicy(Qt::ClickFocus);
            hidden->hide();
            disabled->setEnabled(false);
            pages->addTab(one, "one");
            pages->addTab(two, "two");
            (new QVBoxLayout(&window))->addWidget(pages);
            QObject::connect(a, &QLineEdit::returnPressed, [this] { ++returns; });
            new EnterAsTab(&window, pages);
            window.show();
            window.activateWindow();
        }
    };

    static QString enter(Qt::Key key = Qt::Key_Return, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), key, mods);
        // An empty name when nothing has the focus makes a lost focus fail the comparison instead
        // of dereferencing null.
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    }

private slots:
    void movesForwardAndWrapsInsideTheScreen()
    {
        Window w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        w.a->setFocus();
        QCOMPARE(enter(), QString("b"));
        QCOMPARE(w.returns, 1); // the line edit saw its own Enter first
        // Keypad Enter carries KeypadModifier, so both Enter keys are covered.
        QCOMPARE(enter(Qt::Key_Enter, Qt::KeypadModifier), QString("grid"));
        QCOMPARE(enter(), QString("a")); // last control of the screen: back to the first
        // c and d sit only on the second page, so wrapping goes from d back to c, not to a.
        w.pages->setCurrentIndex(1);
        w.c->setFocus();
        QCOMPARE(enter(), QString("d"));
        QCOMPARE(enter(), QString("c"));
        // Other keys and Enter with Ctrl are not the rule's.
        QTest::keyClick(w.c, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.c));
        QTest::keyClicks(w.c, "hi");
        QCOMPARE(w.c->text(), QString("hi"));
    }

    // A grid editing a cell commits the cell on its own Enter; then the focus moves on.
    void gridCommitsBeforeTheMove()
    {
        Window w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        w.grid->setFocus();
        w.grid->setCurrentCell(1, 0);
        w.grid->setItem(1, 0, new QTableWidgetItem);
        w.grid->editItem(w.grid->item(1, 0));
        // editItem moves the focus into the cell's editor, so enter() sends the key to the editor,
        // not to the grid.
        QWidget* editor = QApplication::focusWidget();
        QVERIFY(editor && editor != w.grid);
        QTest::keyClicks(editor, "RED");
        QCOMPARE(enter(), QString("a"));
        QCOMPARE(w.grid->item(1, 0)->text(), QString("RED"));
    }
};

int main(int argc, char** argv)
{
    // Built before the test object because the tests rely on a running application for focus and
    // window activation.
    HkApplication app(argc, argv);
    TestEnterAsTab test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_enter_as_tab.moc"
