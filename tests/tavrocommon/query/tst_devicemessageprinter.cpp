/*
 * Tests DeviceMessagePrinter, which, while it exists in a thread, sends that thread's
 * error-handler reports into the port log of a given device instead of the default printer. Each
 * test runs in a fresh temporary directory, where port logs go under logs/ and the error handler's
 * own log is app.log. Reports are raised in a worker thread through runInThread and read back from
 * those files.
 */
#include "genTools/errorhandler.h"
#include "genTools/textencoding.h"
#include "tavrocommon/query/devicemessageprinter.h"
#include "tavrocommon/link/portlog.h"
#include "tavrocommon/device/qdevice.h"
#include "fixtures/recordingprinter.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <functional>

namespace {

void runInThread(const std::function<void()> &fn)
{
    // The thread is waited for before it is deleted, so fn may capture the caller's locals by
    // reference.
    QThread *t = QThread::create(fn);
    t->start();
    QVERIFY(t->wait(60000));
    delete t;
}

QString readLog(const QString &path)
{
    QFile f(path);
    // Decodes the bytes with geh::fromAnsi; a file that cannot be opened reads as an empty string.
    return f.open(QIODevice::ReadOnly) ? geh::fromAnsi(f.readAll()) : QString();
}

} // namespace

class TestDeviceMessagePrinter : public QObject {
    Q_OBJECT

    QScopedPointer<QTemporaryDir> m_dir;

private slots:
    void init()
    {
        m_dir.reset(new QTemporaryDir);
        QVERIFY(m_dir->isValid());
        // Relative port log paths such as logs/com5_log.txt resolve inside this directory.
        QDir::setCurrent(m_dir->path());
        geh::ErrorHandler::instance()->setLogFileName(m_dir->filePath(QStringLiteral("app.log")));
    }
    void cleanup()
    {
        // Leaves the directory before the next init replaces it, and releases the error handler
        // instance so each test starts with a new one.
        QDir::setCurrent(QDir::tempPath());
        geh::ErrorHandler::releaseInstance();
    }

    // A query thread's reports land in its device's port log and never reach
    // the default printer; after the thread's printer is gone they do again.
    void reportsGoToThePortLog()
    {
        RecordingPrinter defaultPrinter;
        PortLog log(QStringLiteral("COM5"));
        QDevice dev;
        dev.setName(QString::fromUtf8("Котельная %1"));
        dev.setPortLog(&log);
        QString thread;
        runInThread([&] {
            {
                DeviceMessagePrinter printer(&dev);
                thread = geh::threadText();
                GEH_ASSERT(!"dev");
                GEH_SET_LAST_ERROR(QString::fromUtf8("Нет ответа"), QStringLiteral("3 attempts"));
                GEH_SHOW_LAST_ERROR();
            }
            GEH_ASSERT(!"after");
        });
        // Only the assert raised after the printer's scope reaches the default printer.
        QCOMPARE(defaultPrinter.count(), 1);
        QVERIFY(defaultPrinter.last().text.endsWith(QStringLiteral("!\"after\"")));

        // The file name is the port name COM5 in lower case.
        const QString text = readLog(QStringLiteral("logs/com5_log.txt"));
        const QString head = QString::fromUtf8("Ошибка (\"Котельная %1\", thread=") + thread + QStringLiteral(")\n");
        QVERIFY2(QRegularExpression(QRegularExpression::escape(head)
                                    + QStringLiteral("ASSERT at tests/tavrocommon/query/tst_devicemessageprinter.cpp, "
                                                     "operator\\(\\)\\(\\), row \\d+\\r\\n!\"dev\"\\r\\n"))
                     .match(text)
                     .hasMatch(),
                 qPrintable(text));
        // The error text and its details follow the heading on separate lines.
        QVERIFY(text.contains(head + QString::fromUtf8("Нет ответа\n3 attempts\r\n")));
        QVERIFY(!text.contains(QStringLiteral("after")));
    }

    void logTextWithoutDetails()
    {
        const QString t = DeviceMessagePrinter::logText(QStringLiteral("Error"), QStringLiteral("D"),
                                                        QStringLiteral("x"), QString());
        // With empty details, the text ends right after the message.
        QCOMPARE(t, QStringLiteral("Error (\"D\", thread=%1)\nx").arg(geh::threadText()));
    }

    // No port log: the console only. A port log that cannot be written
    // reports that, and the report does not come back into the same log.
    void deviceWithoutOrWithBrokenLog()
    {
        RecordingPrinter defaultPrinter;
        QDevice noPort;
        QVERIFY(QDir().mkpath(QStringLiteral("logs/com7_log.txt"))); // a folder where the file should be
        PortLog broken(QStringLiteral("COM7"));
        QCOMPARE(defaultPrinter.count(), 1); // the start line could not be written
        defaultPrinter.clear();
        QDevice dev;
        dev.setPortLog(&broken);
        runInThread([&] {
            {
                DeviceMessagePrinter printer(&noPort);
                GEH_ASSERT(!"no port");
            }
            DeviceMessagePrinter printer(&dev);
            GEH_ASSERT(!"broken");
        });
        // Neither assert reaches the default printer: the one for the device without a port log
        // and the one whose log cannot be written both land in app.log.
        QCOMPARE(defaultPrinter.count(), 0);
        QFile app(m_dir->filePath(QStringLiteral("app.log")));
        QVERIFY(app.open(QIODevice::ReadOnly));
        const QByteArray records = app.readAll();
        QVERIFY(records.contains("!\"no port\""));
        QVERIFY(records.contains("!\"broken\""));
    }
};

QTEST_GUILESS_MAIN(TestDeviceMessagePrinter)
#include "tst_devicemessageprinter.moc"
