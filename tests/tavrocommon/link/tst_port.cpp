/*
 * Checks the shared port behaviour through ScriptedPort, a port whose replies come from queued
 * bytes or from a responder, timed by a ReplyShape. attach() moves the port and its sub-object
 * into the thread that will use it, and free() moves them back to the GUI thread; a second
 * attach() waits until the current holder frees. The test case changes into a temporary directory,
 * so the logs/ files each port writes land there and logText reads them back as Windows-1251.
 * Several tests end by checking that the RecordingPrinter recorded no conditions.
 */
#include "fixtures/scriptedport.h"

#include "genTools/errorhandler.h"

#include "fixtures/recordingprinter.h"

#include <QAtomicInt>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QThread>
#include <QTimer>
#include <QtTest>

namespace {

// A fixed 8-byte request and 9-byte reply. The responder in scriptedLine answers only this exact
// request.
const QByteArray request("\x01\x03\x00\x10\x00\x02\xC5\xCE", 8);
const QByteArray answer("\x01\x03\x04\x00\x2A\x00\x2B\x1A\x2B", 9);

// Reads until n bytes came or the generous limit passed, as the engine does.
QByteArray readUpTo(Port &port, int n, int limitMs = 10000)
{
    QByteArray got;
    QElapsedTimer t;
    t.start();
    while (got.size() < n && t.elapsed() < limitMs)
        if (port.waitForReadyRead(10))
            got += port.readAll();
    return got;
}

QString logText(const QString &file)
{
    // A missing file gives an empty string, so the contains() checks fail instead of erroring.
    QFile f(QStringLiteral("logs/") + file);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QTextCodec::codecForName("Windows-1251")->toUnicode(f.readAll());
}

} // namespace

class TestPort : public QObject {
    Q_OBJECT
    RecordingPrinter m_rec;
    QTemporaryDir m_dir;
    QString m_startDir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_startDir = QDir::currentPath();
        // Every later relative path, including the logs/ directory, resolves inside the temporary
        // directory; cleanupTestCase restores the start directory.
        QVERIFY(QDir::setCurrent(m_dir.path()));
    }
    void cleanupTestCase() { QDir::setCurrent(m_startDir); }
    void init() { m_rec.clear(); }

    // Before, during and after an exchange the port and its I/O object live
    // in the thread that may use them.
    void exchangeMovesPortAndBack()
    {
        // The device name sets the log file name: /dev/ttyS9 gives _dev_ttys9_log.txt, and COM12
        // below gives com12_log.txt.
        ScriptedPort port(QStringLiteral("/dev/ttyS9"));
        QVERIFY(port.open(false));
        ReplyShape shape;
        shape.delayMs = 20;
        shape.pieces = 3;
        shape.pieceGapMs = 15;
        // The reply arrives 20 ms after the request, in 3 pieces 15 ms apart, so readUpTo must
        // gather several reads.
        port.queueReply(answer, shape);
        QThread *const gui = QThread::currentThread();
        QCOMPARE(port.thread(), gui);

        bool ownedInQuery = false;
        QByteArray received;
        QThread *query = QThread::create([&] {
            ownedInQuery = port.thread() == QThread::currentThread()
                           && port.subObject()->thread() == QThread::currentThread();
            port.write(request);
            received = readUpTo(port, answer.size());
            port.free();
        });
        // attach() moves the port and its sub-object to query before the thread starts, which the
        // lambda confirms from inside. free() in the lambda hands them back to the GUI thread.
        QVERIFY(port.attach(query, SerialSettings::withRate(19200)));
        QVERIFY(port.isHeld());
        QCOMPARE(port.thread(), query);
        QCOMPARE(port.subObject()->thread(), query);
        query->start();
        QVERIFY(query->wait(60000));
        delete query;

        QVERIFY(ownedInQuery);
        QCOMPARE(received, answer);
        QCOMPARE(port.thread(), gui);
        QCOMPARE(port.subObject()->thread(), gui);
        QVERIFY(!port.isHeld());
        // One attach applies exactly one setup.
        QCOMPARE(port.setups(), QList<SerialSettings>{SerialSettings::withRate(19200)});
        QCOMPARE(port.currentSettings(), SerialSettings::withRate(19200));
        QCOMPARE(port.tracker().lastRequest(), request);
        QCOMPARE(port.tracker().aggregateAnswer(), answer);
        const QString log = logText(QStringLiteral("_dev_ttys9_log.txt"));
        QVERIFY(log.contains(QString::fromUtf8("отправляем: 01 03 00 10 00 02 C5 CE\r\n")));
        QVERIFY(log.contains(QString::fromUtf8(" принимаем: ")));
        port.close();
        QVERIFY(m_rec.conditions().isEmpty());
    }

    // A worker that wants the port while an exchange holds it waits for that
    // exchange's free(); the GUI thread keeps handling events meanwhile and
    // moves the port to the worker when asked.
    void attachWaitsForFree()
    {
        ScriptedPort port;
        QVERIFY(port.open(false));
        QThread *const gui = QThread::currentThread();
        QAtomicInt release(0), workerAttached(0), workerDone(0);
        bool workerOwned = false, workerAttachOk = false;

        // Holds the port from the first attach until release is set, so the worker's attach must
        // wait.
        QThread *first = QThread::create([&] {
            while (!release.loadAcquire())
                QThread::msleep(1);
            port.free();
        });
        QVERIFY(port.attach(first, SerialSettings::defaults()));
        first->start();

        QThread *worker = QThread::create([&] {
            workerAttachOk = port.attach(QThread::currentThread(), SerialSettings::withRate(9600));
            workerAttached.storeRelease(1);
            workerOwned = port.thread() == QThread::currentThread()
                          && port.subObject()->thread() == QThread::currentThread();
            port.free();
            workerDone.storeRelease(1);
        });
        worker->start();

        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start(5);
        // About 100 ms of GUI timer ticks pass while the worker has still not attached and the
        // port stays with first.
        QTRY_VERIFY_WITH_TIMEOUT(ticks >= 20, 60000);
        QVERIFY(!workerAttached.loadAcquire());
        QCOMPARE(port.thread(), first);

        const int ticksBefore = ticks;
        release.storeRelease(1);
        // QTRY keeps the GUI event loop running, which the handover to the worker needs per the
        // comment above; blocking on the threads first would not serve it.
        QTRY_VERIFY_WITH_TIMEOUT(workerDone.loadAcquire(), 60000);
        QVERIFY(first->wait(60000));
        QVERIFY(worker->wait(60000));
        delete first;
        delete worker;

        QVERIFY(workerAttachOk);
        QVERIFY(workerOwned);
        QVERIFY(ticks > ticksBefore);
        QCOMPARE(port.thread(), gui);
        QCOMPARE(port.subObject()->thread(), gui);
        QVERIFY(!port.isHeld());
        // Both attaches applied their settings, first the defaults and then 9600.
        QCOMPARE(port.setups().size(), 2);
        port.close();
        QVERIFY(m_rec.conditions().isEmpty());
    }

    void failedSetupHoldsNothing()
    {
        ScriptedPort port;
        port.setSetupFails(true);
        // The thread is never started, so attach() fails on the setup alone. It must leave the
        // port unheld, in the current thread, with no valid settings.
        QThread query;
        QVERIFY(!port.attach(&query, SerialSettings::defaults()));
        QVERIFY(!port.isHeld());
        QCOMPARE(port.thread(), QThread::currentThread());
        QVERIFY(!port.currentSettings().isValid());
    }

    // Finalizing drains what is still on the line, closes the port and
    // writes the statistics to its log.
    void finalizeDrainsAndReports()
    {
        ScriptedPort port(QStringLiteral("COM12"));
        QVERIFY(port.open(false));
        port.attach(QThread::currentThread(), SerialSettings::defaults());
        port.write(request);
        // This event is recorded as Lost, yet the expected statistics line counts one late timeout
        // and none lost.
        port.stats().addEvent(PortStats::Lost, 100, request, false);
        port.write(request);
        port.deliver(answer + answer);
        QCOMPARE(readUpTo(port, answer.size() * 2), answer + answer);
        port.tracker().setAnswer(answer);
        port.stats().addEvent(PortStats::Ok, 30, request, true);
        port.free();
        // A stray byte after free() that finalize() must drain: undeliveredBytes drops to 0 and
        // the byte shows in the log.
        port.deliver(QByteArray("\xEE", 1));

        port.finalize();
        QVERIFY(!port.isOpen());
        QVERIFY(!port.isHeld());
        QCOMPARE(port.undeliveredBytes(), 0);
        QCOMPARE(port.stats().compute(true).late, 1);
        const QString log = logText(QStringLiteral("com12_log.txt"));
        QVERIFY(log.contains(QString::fromUtf8(" принимаем: EE\r\n")));
        QVERIFY(log.contains(QString::fromUtf8(" Статистика соединения ")));
        QVERIFY(log.contains(QString::fromUtf8("* Таймауты (всего/опозд./потери/в ср. на запрос): 1 / 1 / 0 / 1.00")));
        QVERIFY(m_rec.conditions().isEmpty());
    }

    // The scripted line delivers what its shapes say, in time order.
    void scriptedLine_data()
    {
        QTest::addColumn<ReplyShape>("shape");
        QTest::addColumn<QByteArray>("expected");
        // plain keeps the default shape; each other row changes one field.
        ReplyShape plain, garbage, split, silent, dup;
        garbage.garbage = QByteArray("\x00\xFF", 2);
        split.pieces = 4;
        split.pieceGapMs = 20;
        silent.silent = true;
        dup.duplicateAfterMs = 30;
        QTest::newRow("plain") << plain << answer;
        QTest::newRow("garbage first") << garbage << QByteArray("\x00\xFF", 2) + answer;
        QTest::newRow("in pieces") << split << answer;
        QTest::newRow("silence") << silent << QByteArray();
        QTest::newRow("late duplicate") << dup << answer + answer;
    }
    void scriptedLine()
    {
        QFETCH(ReplyShape, shape);
        QFETCH(QByteArray, expected);
        ScriptedPort port;
        QVERIFY(port.open(false));
        port.setDefaultShape(shape);
        // Answers only the fixed request, so the one-byte write below gets no reply.
        port.setResponder([](const QByteArray &req, ReplyShape &) { return req == request ? answer : QByteArray(); });
        port.attach(QThread::currentThread(), SerialSettings::defaults());
        QCOMPARE(port.write(request), request.size());
        // With an empty expectation readUpTo returns at once; the waitForReadyRead after it then
        // checks that nothing arrived within 50 ms.
        QCOMPARE(readUpTo(port, expected.size(), expected.isEmpty() ? 100 : 10000), expected);
        QVERIFY(!port.waitForReadyRead(50));
        QCOMPARE(port.write(QByteArray("\x02", 1)), 1); // the device does not answer this
        QVERIFY(!port.waitForReadyRead(50));
        // requests() keeps every write in order, whether answered or not.
        QCOMPARE(port.requests(), (QList<QByteArray>{request, QByteArray("\x02", 1)}));
        port.free();
        port.close();
    }
};

QTEST_GUILESS_MAIN(TestPort)
#include "tst_port.moc"
