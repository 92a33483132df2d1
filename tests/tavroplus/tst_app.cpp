/*
 * Tests the application object around QTest: main forces an offscreen platform when none is set
 * and a C locale, and runs in a temporary folder. Before any App exists it calls App::get() and
 * keeps both the result and the report a RecordingPrinter caught. It then builds and inits an App,
 * points g_app at it and runs the slots, which only check these globals and the live application.
 * After the App is destroyed, main checks that the error handler was reset and that App::get()
 * returns null.
 */
#include "genTools/errorhandler.h"
#include "guiTools/qguimessageprinter.h"
#include "guiTools/smartsettings.h"
#include "tavroplus/app.h"
#include "fixtures/recordingprinter.h"
#include "fixtures/stdoutcapture.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QFileInfo>
#include <QMetaType>
#include <QTemporaryDir>
#include <QtTest>

namespace {
App *g_app = nullptr;
// Starts non-null, so getWithoutApplication can tell that App::get() actually returned null.
App *g_getWithoutApp = reinterpret_cast<App *>(1);
QString g_reportWithoutApp;
} // namespace

class TestApp : public QObject {
    Q_OBJECT
private slots:
    void getWithoutApplication()
    {
        QVERIFY(!g_getWithoutApp);
        // The report caught in main must end with "\r\np" and name get() with a row.
        QVERIFY(g_reportWithoutApp.endsWith(QStringLiteral("\r\np")));
        QVERIFY(g_reportWithoutApp.contains(QStringLiteral(", get(), row ")));
    }

    void getRemembersTheApp()
    {
        QCOMPARE(App::get(), g_app);
        QCOMPARE(App::get(), g_app);
    }

    void namesAndIcon()
    {
        QCOMPARE(QCoreApplication::applicationName(), QString::fromUtf8("Tavro-Плюс, версия 7.02"));
        QCOMPARE(QCoreApplication::organizationName(), CommonApp::organisationName());
        QVERIFY(QFile::exists(QStringLiteral(":app.png")));
        QVERIFY(!QApplication::windowIcon().isNull());
        // The viewer is started from the configurator's own folder.
        QCOMPARE(App::archiveViewerPath(), QCoreApplication::applicationDirPath() + QStringLiteral("/tavroarc"));
        QVERIFY(QFileInfo(App::archiveViewerPath()).isExecutable());
    }

    // Started with the C locale in its environment, the configurator
    // speaks Russian: its default locale and Qt's own buttons.
    void russianWithTheCLocale()
    {
        QCOMPARE(QLocale::system().name(), QStringLiteral("C"));
        QCOMPARE(QLocale().language(), QLocale::Russian);
        // The default locale is Russian even though the system locale is C, so a short month
        // prints as "дек".
        QCOMPARE(QLocale().toString(QDate(2026, 12, 17), QStringLiteral("d MMM")).left(6), QStringLiteral("17 дек"));
        QMessageBox box(QMessageBox::Question, QStringLiteral("Подтверждение"), QStringLiteral("?"),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        QCOMPARE(box.button(QMessageBox::Yes)->text().remove(QLatin1Char('&')), QStringLiteral("Да"));
        QCOMPARE(box.button(QMessageBox::No)->text().remove(QLatin1Char('&')), QStringLiteral("Нет"));
        QCOMPARE(box.button(QMessageBox::Cancel)->text().remove(QLatin1Char('&')), QStringLiteral("Отмена"));
    }

    void commonServices()
    {
        QCOMPARE(SmartSettings::fileName(), QStringLiteral("conf.ini"));
        QVERIFY(QMetaType::type("QAbstractSocket::SocketError") != QMetaType::UnknownType);
        geh::ErrorHandler *h = geh::ErrorHandler::instance();
        QVERIFY(dynamic_cast<QGuiMessagePrinter *>(h->printer()));
        // The log path is relative, so it lands in the temporary folder main made current.
        QCOMPARE(h->logFileName(), QStringLiteral("./logs/app.log"));
        // The folder exists from the start, so the first record is kept.
        QVERIFY(QDir(QStringLiteral("logs")).exists());
        GEH_WARNING(QStringLiteral("first record"), QString());
        QFile log(QStringLiteral("logs/app.log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().contains("WARNING            first record\r\n"));
    }
};

int main(int argc, char *argv[])
{
    // Offscreen is used only when no platform is given, so a caller can still pick one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // LC_ALL and LANG are set to C and LANGUAGE is removed, so QLocale::system() reports C, as
    // russianWithTheCLocale expects.
    qputenv("LC_ALL", "C");
    qputenv("LANG", "C");
    qunsetenv("LANGUAGE");
    QTemporaryDir dir;
    // The process works in the temporary folder, so the logs folder and its app.log are created
    // there.
    QDir::setCurrent(dir.path());
    {
        // The printer is scoped so it is gone before App is built; only the last report of the
        // early get() is kept.
        RecordingPrinter rec;
        g_getWithoutApp = App::get();
        g_reportWithoutApp = rec.last().text;
    }
    int rc = 0;
    {
        // Output printed while App is built and inited is captured and taken before the tests run.
        StdoutCapture startOutput; // banner and styles
        App app(argc, argv);
        app.init();
        startOutput.take();
        g_app = &app;
        TestApp tc;
        // qExec runs inside this scope, so the App is destroyed before the shutdown checks below.
        rc = QTest::qExec(&tc, argc, argv);
    }
    // Shutting down released the error handler: a fresh one has the defaults.
    if (geh::ErrorHandler::instance()->logFileName() == QLatin1String("./logs/app.log")) {
        fprintf(stderr, "FAIL: the error handler survived the application\n");
        rc = rc ? rc : 1;
    }
    if (App::get()) {
        fprintf(stderr, "FAIL: App::get() after the application was destroyed\n");
        rc = rc ? rc : 1;
    }
    return rc;
}

#include "tst_app.moc"
