// Boxes stay above the window they belong to: without a parent of their own
// they are given the active window.

#include "fixtures/modalrecorder.h"

#include "guiTools/modalboxes.h"
#include "guiTools/qguimessageprinter.h"

#include <QMessageBox>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <functional>

using Show = std::function<void()>;
Q_DECLARE_METATYPE(Show)

namespace {

// The window that the next modal box is transient for, seen while it is
// open; the box is then closed with Escape.
void inspectNextBox(QWindow **transientFor, QWidget **parent)
{
    QTimer::singleShot(0, [=] {
        QWidget *box = QApplication::activeModalWidget();
        if (!box) {
            inspectNextBox(transientFor, parent);
            return;
        }
        *transientFor = box->windowHandle() ? box->windowHandle()->transientParent() : nullptr;
        *parent = box->parentWidget();
        QTest::keyClick(box, Qt::Key_Escape);
    });
}

} // namespace

class TestModalBoxes : public QObject {
    Q_OBJECT

    QWidget *m_main = nullptr;

private slots:
    void initTestCase()
    {
        m_main = new QWidget;
        m_main->setWindowTitle(QStringLiteral("главное окно"));
        m_main->resize(400, 300);
        m_main->show();
    }
    // A closed box leaves no window active here: the main window is
    // activated again before each case.
    void init()
    {
        m_main->activateWindow();
        QApplication::setActiveWindow(m_main);
        QTRY_COMPARE(QApplication::activeWindow(), m_main);
    }
    void cleanupTestCase() { delete m_main; }

    void realBoxIsTransientForActiveWindow_data()
    {
        QTest::addColumn<Show>("show");
        QTest::newRow("warning") << Show([] { ModalBoxes::warning(nullptr, QStringLiteral("T"), QStringLiteral("t")); });
        QTest::newRow("question") << Show([] {
            ModalBoxes::question(nullptr, QStringLiteral("T"), QStringLiteral("t"), {QStringLiteral("Да")});
        });
        QTest::newRow("yes/no") << Show([] { ModalBoxes::yesNo(nullptr, QStringLiteral("T"), QStringLiteral("t")); });
        QTest::newRow("information")
            << Show([] { ModalBoxes::information(nullptr, QStringLiteral("T"), QStringLiteral("t")); });
        QTest::newRow("item") << Show([] {
            ModalBoxes::getItem(nullptr, QStringLiteral("T"), QStringLiteral("t"), {QStringLiteral("a")}, 0, nullptr);
        });
        QTest::newRow("report box") << Show([] {
            QGuiMessagePrinter().print(QStringLiteral("T"), QStringLiteral("t"), QString(), geh::WARNING);
        });
    }
    void realBoxIsTransientForActiveWindow()
    {
        QFETCH(Show, show);
        QWindow *transientFor = nullptr;
        QWidget *parent = nullptr;
        inspectNextBox(&transientFor, &parent);
        show();
        QCOMPARE(transientFor, m_main->windowHandle());
        QCOMPARE(parent, m_main);
    }

    // The hook is told the same window; a parent given by the caller stays.
    void hookSeesTheOwner()
    {
        ModalRecorder boxes;
        ModalBoxes::warning(nullptr, QStringLiteral("T"), QStringLiteral("t"));
        QCOMPARE(boxes.requests.last().parent, m_main);
        QWidget other;
        ModalBoxes::yesNo(&other, QStringLiteral("T"), QStringLiteral("t"));
        QCOMPARE(boxes.requests.last().parent, &other);
    }
};

QTEST_MAIN(TestModalBoxes)
#include "tst_modalboxes.moc"
