/*
 * Tests BaseApp start-up and the GUI message printer on a headless platform. main builds one
 * TestApp while capturing standard output, keeps that output and the app in globals, and then runs
 * the slots. Before each slot, init points the log at a fresh file and installs a new
 * QGuiMessagePrinter. Because showing a box blocks until it closes, closeNextBox schedules a timer
 * that finds the modal box from inside its event loop, records what it shows and presses Escape.
 */
#include "genTools/errorhandler.h"
#include "genTools/textencoding.h"
#include "guiTools/baseapp.h"
#include "guiTools/qguimessageprinter.h"
#include "fixtures/recordingprinter.h"
#include "fixtures/stdoutcapture.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

namespace {

class TestApp : public BaseApp {
public:
    using BaseApp::BaseApp;
    void initApplication() override
    {
        ++initCalls;
        // Records whether the GUI printer was already installed when initApplication ran.
        guiPrinterBeforeInit = dynamic_cast<QGuiMessagePrinter *>(geh::ErrorHandler::instance()->printer());
    }
    int initCalls = 0;
    bool guiPrinterBeforeInit = false;
};

// Both are set by main before the slots run: the application, and everything it printed while
// starting.
TestApp *g_app = nullptr;
QByteArray g_startOutput;

struct BoxSeen {
    bool shown = false;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    bool closeIsDefaultAndEscape = false;
    QString title, text, details;
};

// Inspects the message box that is about to be shown and closes it with Escape.
void closeNextBox(BoxSeen *seen, int triesLeft = 200)
{
    // Retries every 10 ms, up to 200 more times, because the box appears only once print enters
    // its modal loop; if none appears, seen->shown stays false.
    QTimer::singleShot(10, [seen, triesLeft] {
        QMessageBox *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            if (triesLeft > 0)
                closeNextBox(seen, triesLeft - 1);
            return;
        }
        seen->shown = true;
        seen->icon = box->icon();
        seen->buttons = box->standardButtons(); // besides "Show Details..."
        QAbstractButton *close = box->button(QMessageBox::Close);
        seen->closeIsDefaultAndEscape = close && box->escapeButton() == close
                                        && box->defaultButton() == qobject_cast<QPushButton *>(close);
        seen->title = box->windowTitle();
        seen->text = box->text();
        seen->details = box->detailedText();
        QTest::keyClick(box, Qt::Key_Escape);
    });
}

} // namespace

class TestBaseApp : public QObject {
    Q_OBJECT

    QString m_log;

    QByteArray logBytes() const
    {
        QFile f(m_log);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void init()
    {
        // The working directory is the temporary directory main made current, so each slot starts
        // with no log file.
        m_log = QDir::current().filePath(QStringLiteral("app.log"));
        QFile::remove(m_log);
        geh::ErrorHandler::instance()->setLogFileName(m_log);
        geh::ErrorHandler::instance()->setPrinter(new QGuiMessagePrinter, false);
    }

    void startUpSequence()
    {
        // Start-up prints a banner first, then one style line per available style key, in console
        // encoding.
        QVERIFY(g_startOutput.startsWith("*** Initializing application... ***\r\n"));
        for (const QString &key : QStyleFactory::keys())
            QVERIFY(g_startOutput.contains(geh::toConsole(QStringLiteral("My style: ") + key + "\r\n")));
        QCOMPARE(g_app->initCalls, 1);
        QVERIFY(g_app->guiPrinterBeforeInit);
        QVERIFY(QApplication::style());
        const QString style = QApplication::style()->objectName().toLower();
        // Either style is accepted, whichever the platform offers.
        QVERIFY2(style == QLatin1String("windowsvista") || style == QLatin1String("fusion"), qPrintable(style));
        QCOMPARE(QApplication::font().family(), QStringLiteral("MS Shell Dlg 2"));
        QCOMPARE(QApplication::font().pointSize(), 8);
    }

    void versionText() { QCOMPARE(libraryVersionText(), QStringLiteral("7.02")); }

    void messageBoxByType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("icon");
        QTest::newRow("assert") << int(geh::ASSERT) << int(QMessageBox::Critical);
        QTest::newRow("error") << int(geh::ERROR) << int(QMessageBox::Critical);
        QTest::newRow("information") << int(geh::INFORMATION) << int(QMessageBox::Information);
        QTest::newRow("warning") << int(geh::WARNING) << int(QMessageBox::Warning);
        // An unknown type falls back to the information icon.
        QTest::newRow("other") << 9 << int(QMessageBox::Information);
    }
    // One Close button, default and Escape; the busy cursor is back afterwards.
    void messageBoxByType()
    {
        QFETCH(int, type);
        QFETCH(int, icon);
        // A busy cursor is set before printing so the test can see it restored after the box
        // closes; the test then removes its own override, leaving none.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        BoxSeen seen;
        closeNextBox(&seen);
        geh::ErrorHandler::instance()->printer()->print(QStringLiteral("T"), QStringLiteral("text"),
                                                        QStringLiteral("more"), type);
        QVERIFY(seen.shown);
        QCOMPARE(int(seen.icon), icon);
        QCOMPARE(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Close));
        QVERIFY(seen.closeIsDefaultAndEscape);
        QCOMPARE(seen.title, QStringLiteral("T"));
        QCOMPARE(seen.text, QStringLiteral("text"));
        QCOMPARE(seen.details, QStringLiteral("more"));
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        QApplication::restoreOverrideCursor();
        QVERIFY(!QApplication::overrideCursor());
    }

    // A GUI-thread assertion ends in a box titled "Ошибка"; a hidden text in none.
    void assertionInGuiThread()
    {
        BoxSeen seen;
        // The timer is armed before the assertion, because the assertion blocks until its box
        // closes.
        closeNextBox(&seen);
        GEH_ASSERT(1 < 0);
        QVERIFY(seen.shown);
        QCOMPARE(seen.title, QString::fromUtf8("Ошибка"));
        QVERIFY(seen.text.endsWith(QStringLiteral("\r\n1 < 0")));

        StdoutCapture cap;
        // This text goes to the console marked as hidden instead of being shown in a box.
        geh::ErrorHandler::instance()->printer()->print(QStringLiteral("T"), QStringLiteral("flush: BitBlt failed"),
                                                        QString(), geh::ERROR);
        QCOMPARE(cap.take(), QByteArray("*** T (hidden) *** \r\nflush: BitBlt failed\r\n"));
    }

    // An event handler that reports while a box is open gets its own box on
    // top (reports from inside a printer are otherwise cut to the console).
    void reportWhileABoxIsOpen()
    {
        BoxSeen outer, inner;
        // Fires while the box for "first" is open. The nested box is armed before the assertion
        // blocks and the outer box after it returns, so the inner box closes first.
        QTimer::singleShot(20, [&] {
            closeNextBox(&inner);
            GEH_ASSERT(!"nested");
            closeNextBox(&outer);
        });
        GEH_SET_LAST_ERROR(QStringLiteral("first"), QString());
        GEH_SHOW_LAST_ERROR();
        QVERIFY(inner.shown);
        QVERIFY(inner.text.endsWith(QStringLiteral("!\"nested\"")));
        QVERIFY(outer.shown);
        QCOMPARE(outer.text, QStringLiteral("first"));
    }

    // A worker thread without a printer of its own gets no widget: its report
    // goes to the console and the log.
    void workerReportNeverBuildsABox()
    {
        StdoutCapture cap;
        QThread *t = QThread::create([] {
            GEH_ASSERT(!"worker");
            GEH_SET_LAST_ERROR(QString::fromUtf8("Нет связи"), QStringLiteral("COM5"));
            GEH_SHOW_LAST_ERROR();
        });
        t->start();
        QVERIFY(t->wait(60000));
        delete t;
        const QByteArray out = cap.take();
        // The console receives the error title, then the text and details joined without a
        // separator.
        QVERIFY(out.contains(geh::toConsole(QString::fromUtf8("*** Ошибка *** \r\nНет связиCOM5\r\n"))));
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY2(!qobject_cast<QMessageBox *>(w), "a message box was built");
        // The assertion and the error records, and one record per report not shown.
        const QByteArray log = logBytes();
        QCOMPARE(log.count("\r\nASSERT  "), 2);
        QCOMPARE(log.count("\r\nERROR  "), 2);
        QVERIFY(log.contains(geh::toAnsi(QString::fromUtf8("Нет связиCOM5"))));
    }

    void moveObjectToThread()
    {
        RecordingPrinter rec;
        QThread worker;
        worker.start();
        QObject mine;
        // Moving an object the current thread owns succeeds without a report.
        g_app->moveObjectToThread(&mine, &worker);
        QCOMPARE(mine.thread(), &worker);
        QCOMPARE(rec.count(), 0);
        // Not ours to move: reported, and Qt refuses the move itself.
        g_app->moveObjectToThread(&mine, QThread::currentThread());
        QVERIFY(rec.count() >= 1);
        QVERIFY(rec.reports()[0].text.endsWith(QStringLiteral("\r\no->thread() == QThread::currentThread()")));
        QCOMPARE(mine.thread(), &worker);
        // The worker's event loop is stopped and waited for before the thread object is destroyed.
        worker.quit();
        QVERIFY(worker.wait(60000));
    }
};

int main(int argc, char *argv[])
{
    // The offscreen platform is used unless one was already chosen, so no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    // The temporary directory becomes the working directory, so app.log files land there and are
    // removed with it.
    QDir::setCurrent(dir.path());
    int rc = 0;
    {
        // Captures everything printed while the application is built and initialized, for
        // startUpSequence to check.
        StdoutCapture cap;
        TestApp app(argc, argv);
        app.init();
        g_startOutput = cap.take();
        g_app = &app;
        TestBaseApp tc;
        // The app and the test object live inside this block, so they are destroyed before the
        // temporary directory.
        rc = QTest::qExec(&tc, argc, argv);
    }
    return rc;
}

#include "tst_baseapp.moc"
