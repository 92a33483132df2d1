// The port registry: sharing a line, the kind chosen by line and setting,
// modem lines shared only by one call, and no lock held while a port opens.

#include "fixtures/fakemodem.h"
#include "fixtures/mbsimline.h"
#include "fixtures/portprobe.h"
#include "fixtures/portsetup.h"
#include "fixtures/recordingprinter.h"

#include "tavrocommon/link/inetport.h"
#include "tavrocommon/link/mdmport.h"
#include "tavrocommon/link/portregistry.h"
#include "tavrocommon/link/qtport.h"
#include "tavrocommon/link/serilo.h"

#include "guiTools/smartsettings.h"

#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <thread>

class TestPortRegistry : public QObject {
    Q_OBJECT

private:
    PortTestDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.enter());
        m_dir.holdSettings();
    }

    // Two devices on one serial line: one port, opened once; the statistics
    // report is written when the last user lets go.
    void twoDevicesShareOneLine()
    {
        MbSimLine line(1);
        {
            auto l = line.lock();
            line.device().setHolding(0, 0x55);
        }
        PortRef first, second;
        QVERIFY(first.connect(ConnectOptions(line.path())));
        Port *port = first.get();
        QVERIFY(qobject_cast<Serilo *>(port));
        LogCatcher log(port->log());
        QVERIFY(second.connect(ConnectOptions(line.path())));
        QCOMPARE(second.get(), port);
        QCOMPARE(PortRegistry::instance()->userCount(port), 2);
        QCOMPARE(log.count(QStringLiteral("Открываем ")), 0); // not opened again
        QCOMPARE(PortRegistry::instance()->connectOptions(line.path()).comPortName, line.path());

        QVERIFY(second->attach(QThread::currentThread(), SerialSettings::withRate(9600)));
        QCOMPARE(mbframe::registers(exchange(port, mbframe::readHolding(1, 0, 1), 7)), QVector<quint16>({0x55}));
        port->stats().addEvent(0, 5, mbframe::readHolding(1, 0, 1), true);
        second->free();

        first.release();
        QVERIFY(first.isNull());
        QCOMPARE(PortRegistry::instance()->userCount(port), 1);
        QVERIFY(port->isOpen());
        QVERIFY(!log.has(QStringLiteral("Статистика соединения")));

        log.forget();
        second.release();
        QVERIFY(log.has(QStringLiteral("Закрываем порт")));
        QVERIFY(log.has(QStringLiteral("Статистика соединения")));
        QVERIFY(PortRegistry::instance()->connectOptions(line.path()).comPortName.isEmpty());
    }

    void kindBySettingAndLine()
    {
        MbSimLine line;
        MbSimTcp server;
        SmartSettings(SmartSettings::Global).setValue(QStringLiteral("Connect/Serilo"), false);
        PortRef serial;
        QVERIFY(serial.connect(ConnectOptions(line.path())));
        QVERIFY(qobject_cast<QtPort *>(serial.get()));
        SmartSettings(SmartSettings::Global).setValue(QStringLiteral("Connect/Serilo"), true);

        // Two TCP connection records to one host and port: one port.
        ConnectOptions a = tcpLine(server.port()), b = tcpLine(server.port());
        a.line.name = QStringLiteral("one");
        b.line.name = QStringLiteral("two");
        PortRef ta, tb;
        QVERIFY(ta.connect(a));
        QVERIFY(tb.connect(b));
        QVERIFY(qobject_cast<InetPort *>(ta.get()));
        QCOMPARE(ta.get(), tb.get());
        ta.release();
        tb.release();
        serial.release();
    }

    void failedOpenRegistersNothing()
    {
        RecordingPrinter rec;
        PortRef ref;
        QVERIFY(!ref.connect(ConnectOptions(QStringLiteral("/dev/no-such-tty"))));
        QVERIFY(ref.isNull());
        QCOMPARE(rec.last().text, QStringLiteral("Не удалось открыть порт /dev/no-such-tty"));
        QVERIFY(PortRegistry::instance()->connectOptions(QStringLiteral("/dev/no-such-tty")).comPortName.isEmpty());
    }

    // A modem line carries one call: a device with another number (or a
    // direct device) on the same serial port is refused, one with the same
    // number rides along.
    void modemLineSharedOnlyBySameNumber()
    {
        FakeModem modem;
        RecordingPrinter rec;
        PortRef first, same, other, direct;
        QVERIFY(first.connect(modemLine(modem.path(), QStringLiteral("111"))));
        QVERIFY(qobject_cast<MdmPort *>(first.get()));
        QVERIFY(same.connect(modemLine(modem.path(), QStringLiteral("111"))));
        QCOMPARE(same.get(), first.get());

        QVERIFY(!other.connect(modemLine(modem.path(), QStringLiteral("222"))));
        QVERIFY(rec.last().text.contains(QStringLiteral("уже занят")));
        QVERIFY(rec.last().text.contains(QStringLiteral("111")));
        QVERIFY(!direct.connect(ConnectOptions(modem.path())));
        QCOMPARE(modem.commands().count(QStringLiteral("ATD111")), 1);
        QCOMPARE(modem.commands().count(QStringLiteral("ATD222")), 0);
        same.release();
        first.release();
    }

    // While a modem dials, the caller's events run; a handler that reaches
    // the registry then must not block, and a second caller for the same
    // line (another thread) waits and gets the same port.
    void noLockHeldWhileDialling()
    {
        FakeModem modem;
        modem.setDialDelay(500);
        MbSimLine other;
        bool handled = false;
        PortRef fromHandler;
        QTimer::singleShot(50, [&] {
            PortRegistry::instance()->connectOptions(modem.path());
            handled = fromHandler.connect(ConnectOptions(other.path()));
        });
        Port *fromThread = nullptr;
        std::thread second([&] {
            QThread::msleep(100);
            PortRef ref;
            if (ref.connect(modemLine(modem.path(), QStringLiteral("333"))))
                fromThread = ref.get(); // handed back by the main thread below
        });
        PortRef first;
        QVERIFY(first.connect(modemLine(modem.path(), QStringLiteral("333"))));
        second.join();
        QVERIFY(handled);
        QCOMPARE(fromThread, first.get());
        QCOMPARE(modem.commands().count(QStringLiteral("ATD333")), 1);
        QCOMPARE(PortRegistry::instance()->userCount(first.get()), 2);
        PortRegistry::instance()->remove(first.get()); // the thread's user
        first.release();
        fromHandler.release();
    }

    // A handler re-entered while this very thread dials the line asks for
    // the same line: it is refused at once with an error (it cannot wait for
    // its own caller), and the dial goes on.
    void reenteredWhileOpening()
    {
        FakeModem modem;
        modem.setDialDelay(500);
        RecordingPrinter rec;
        PortRef nested;
        bool tried = false;
        bool got = true;
        QTimer::singleShot(100, [&] {
            got = nested.connect(modemLine(modem.path(), QStringLiteral("444")));
            tried = true;
        });
        PortRef first;
        QVERIFY(first.connect(modemLine(modem.path(), QStringLiteral("444"))));
        QVERIFY(tried);
        QVERIFY(!got);
        QVERIFY(nested.isNull());
        QVERIFY(rec.has(geh::ERROR, QStringLiteral("сейчас открывается или закрывается")));
        QCOMPARE(PortRegistry::instance()->userCount(first.get()), 1);
        QCOMPARE(modem.commands().count(QStringLiteral("ATD444")), 1);
        first.release();
    }

    // The last user lets go while another thread holds the port: the
    // release waits for the exchange, and a handler re-entered meanwhile
    // asking for the same line is refused instead of waiting for ever.
    void reenteredWhileClosing()
    {
        MbSimLine line;
        RecordingPrinter rec;
        PortRef ref;
        QVERIFY(ref.connect(ConnectOptions(line.path())));
        Port *port = ref.get();
        LogCatcher log(port->log());
        std::atomic<bool> held{false};
        std::thread holder([&] {
            port->attach(QThread::currentThread(), SerialSettings::withRate(9600));
            held = true;
            QThread::msleep(1000);
            port->free();
        });
        QTRY_VERIFY(held);
        PortRef nested;
        bool tried = false;
        bool got = true;
        QTimer::singleShot(200, [&] {
            got = nested.connect(ConnectOptions(line.path()));
            tried = true;
        });
        ref.release();
        holder.join();
        log.forget();
        QVERIFY(tried);
        QVERIFY(!got);
        QVERIFY(rec.has(geh::ERROR, QStringLiteral("сейчас открывается или закрывается")));
        QVERIFY(log.has(QStringLiteral("Статистика соединения")));
        QVERIFY(PortRegistry::instance()->connectOptions(line.path()).comPortName.isEmpty());
    }

    // A line first opened by a worker thread that ends before any exchange
    // belongs to the application's thread: the GUI thread exchanges on it
    // and the last release closes it without a word.
    void openedByEndedThread_data()
    {
        QTest::addColumn<bool>("serilo");
        QTest::newRow("serilo") << true;
        QTest::newRow("qt") << false;
    }
    void openedByEndedThread()
    {
        QFETCH(bool, serilo);
        MbSimLine line;
        {
            auto l = line.lock();
            line.device().setHolding(0, 0x77);
        }
        SmartSettings(SmartSettings::Global).setValue(QStringLiteral("Connect/Serilo"), serilo);
        RecordingPrinter rec;
        PortRef ref;
        QScopedPointer<QThread> worker(QThread::create([&] { ref.connect(ConnectOptions(line.path())); }));
        worker->start();
        QTRY_VERIFY(worker->isFinished());
        SmartSettings(SmartSettings::Global).setValue(QStringLiteral("Connect/Serilo"), true);
        QVERIFY(!ref.isNull());
        QCOMPARE(ref->thread(), QThread::currentThread());
        if (ref->subObject())
            QCOMPARE(ref->subObject()->thread(), QThread::currentThread());
        worker.reset();

        QVERIFY(ref->attach(QThread::currentThread(), SerialSettings::withRate(9600)));
        QCOMPARE(mbframe::registers(exchange(ref.get(), mbframe::readHolding(1, 0, 1), 7)), QVector<quint16>({0x77}));
        ref->free();
        ref.release();
        QCOMPARE(rec.texts(), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestPortRegistry)
#include "tst_portregistry.moc"
