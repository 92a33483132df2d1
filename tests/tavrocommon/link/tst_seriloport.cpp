// The two serial port kinds (Serilo through the run-time loaded library,
// QtPort through the Qt serial port) on real ptys: Modbus exchanges against
// libmodbus as the independent slave, settings, and the failure paths.

#include "fixtures/libmodbus/mbrtuserver.h"
#include "fixtures/mbsimline.h"
#include "fixtures/portprobe.h"
#include "fixtures/portsetup.h"
#include "fixtures/ptypeer.h"
#include "fixtures/recordingprinter.h"

#include "tavrocommon/query/basequery.h"
#include "tavrocommon/device/devinfo.h"
#include "tavrocommon/query/devquery.h"
#include "tavrocommon/device/qdevice.h"
#include "tavrocommon/link/portregistry.h"
#include "tavrocommon/link/qtport.h"
#include "tavrocommon/query/unlockword.h"
#include "tavrocommon/link/serilo.h"

#include "guiTools/smartsettings.h"

#include <QElapsedTimer>
#include <QScopedPointer>
#include <QTest>
#include <QThread>

#include <termios.h>

namespace {

Port *makePort(const QString &kind, const QString &path)
{
    if (kind == QLatin1String("serilo"))
        return new Serilo(ConnectOptions(path));
    return new QtPort(ConnectOptions(path));
}

struct Closer {
    static void cleanup(Port *p)
    {
        if (p && p->isOpen())
            p->close();
        delete p;
    }
};
using PortPtr = QScopedPointer<Port, Closer>;

} // namespace

class TestSeriloPort : public QObject {
    Q_OBJECT

private:
    PortTestDir m_dir;

    void kinds()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("serilo") << "serilo";
        QTest::newRow("qt") << "qt";
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.enter()); // port logs go to ./logs
        m_dir.holdSettings();
    }

    void readAndWriteAgainstLibmodbus_data() { kinds(); }
    void readAndWriteAgainstLibmodbus()
    {
        QFETCH(QString, kind);
        MbRtuServer server(7, 19200, 'N', 2);
        QVERIFY(server.isValid());
        for (int r = 0; r < 10; ++r)
            server.setHolding(100 + r, quint16(0x1000 + r * 0x111));

        PortPtr port(makePort(kind, server.clientPath()));
        QVERIFY(port->open(true));
        QVERIFY(port->attach(QThread::currentThread(), SerialSettings::withRate(19200)));
        QCOMPARE(port->currentSettings(), SerialSettings::withRate(19200));

        const QByteArray reply = exchange(port.data(), mbframe::readHolding(7, 100, 10), 25);
        QVector<quint16> expected;
        for (int r = 0; r < 10; ++r)
            expected.append(quint16(0x1000 + r * 0x111));
        QCOMPARE(mbframe::registers(reply), expected);

        const QVector<quint16> values = {0xBEEF, 0x0001, 0x7FFF};
        QByteArray ack = exchange(port.data(), mbframe::writeMultiple(7, 200, values), 8);
        QVERIFY(mbframe::crcOk(ack));
        ack = exchange(port.data(), mbframe::writeSingle(7, 300, 0xA55A), 8);
        QCOMPARE(ack, mbframe::writeSingle(7, 300, 0xA55A)); // echoed request
        QCOMPARE(server.holding(200), quint16(0xBEEF));
        QCOMPARE(server.holding(201), quint16(0x0001));
        QCOMPARE(server.holding(202), quint16(0x7FFF));
        QCOMPARE(server.holding(300), quint16(0xA55A));
        // The server saw exactly our frames, nothing garbled in between.
        QCOMPARE(server.frames().size(), 3);

        port->free();
        port->close();
        QVERIFY(!port->isOpen());
    }

    // The whole road: a device's read and write queries run in their own
    // thread, with the port (and the Qt serial port object) handed over to
    // it, against libmodbus.
    void queriesAgainstLibmodbus_data() { kinds(); }
    void queriesAgainstLibmodbus()
    {
        QFETCH(QString, kind);
        MbRtuServer server(9, 19200, 'N', 2);
        QVERIFY(server.isValid());
        for (int r = 0; r < 30; ++r)
            server.setHolding(r, quint16(500 + r));
        PortPtr port(makePort(kind, server.clientPath()));
        QVERIFY(port->open(true));
        QDevice dev;
        dev.setName(QStringLiteral("line"));
        dev.setProtocol(dev::Modbus);
        dev.setSerialSettings(SerialSettings::withRate(19200));
        dev.setAddress(DevAddress(true, 9));
        dev.setDetectedInfo(DevInfo(DevInfo::Tavro, 210, 10, 12, false));
        dev.setPort(port.data());
        dev.setConnectStatus(QDevice::Connected);

        QVector<quint16> words;
        {
            DevQuery q(&dev, QueryKind::Read, QStringLiteral("чтение"));
            q->bind(0, 157, -1, -1, false, &words, 30, 0);
            QVERIFY(q.exec(true));
        }
        QCOMPARE(words.size(), 30);
        for (int r = 0; r < 30; ++r)
            QCOMPARE(words[r], quint16(500 + r));

        QVector<quint16> out = {0x1111, 0x2222, 0x3333};
        {
            DevQuery q(&dev, QueryKind::Write, QStringLiteral("запись"));
            q->bind(0, 157, -1, -1, false, &out, 3, 20);
            QVERIFY(q.exec(true));
        }
        QCOMPARE(server.holding(20), quint16(0x1111));
        QCOMPARE(server.holding(21), quint16(0x2222));
        QCOMPARE(server.holding(22), quint16(0x3333));
        QCOMPARE(server.holding(0), modbusUnlockWord()); // the unlock word went first
        QVERIFY(!port->isHeld());
        QCOMPARE(port->thread(), QThread::currentThread());
        dev.setPort(nullptr);
    }

    // A device's reads started from a worker thread (a connecter thread),
    // the line's kind chosen by the setting: the serial settings are applied
    // in the thread that owns the port, so nothing is reported.
    void readsFromWorkerThread_data()
    {
        QTest::addColumn<bool>("serilo");
        QTest::newRow("serilo") << true;
        QTest::newRow("qt") << false;
    }
    void readsFromWorkerThread()
    {
        QFETCH(bool, serilo);
        MbRtuServer server(4, 19200, 'N', 2);
        QVERIFY(server.isValid());
        for (int r = 0; r < 3; ++r)
            server.setHolding(r, quint16(700 + r));
        SmartSettings(SmartSettings::Global).setValue(QStringLiteral("Connect/Serilo"), serilo);
        RecordingPrinter rec;
        PortRef ref;
        QVERIFY(ref.connect(ConnectOptions(server.clientPath())));
        QCOMPARE(qobject_cast<Serilo *>(ref.get()) != nullptr, serilo);
        QDevice dev;
        dev.setName(QStringLiteral("worker"));
        dev.setProtocol(dev::Modbus);
        dev.setSerialSettings(SerialSettings::withRate(19200));
        dev.setAddress(DevAddress(true, 4));
        dev.setDetectedInfo(DevInfo(DevInfo::Tavro, 210, 10, 12, false));
        dev.setPort(ref.get());
        dev.setConnectStatus(QDevice::Connected);

        int done = 0;
        QVector<quint16> words[3];
        QScopedPointer<QThread> worker(QThread::create([&] {
            for (int i = 0; i < 3; ++i) {
                DevQuery q(&dev, QueryKind::Read, QStringLiteral("чтение"));
                q->bind(0, 157, -1, -1, false, &words[i], 3, 0);
                if (q.exec(true))
                    ++done;
            }
        }));
        worker->start();
        QTRY_VERIFY_WITH_TIMEOUT(worker->isFinished(), 20000);
        QCOMPARE(rec.texts(), QStringList());
        QCOMPARE(done, 3);
        for (const QVector<quint16> &w : words)
            QCOMPARE(w, QVector<quint16>({700, 701, 702}));
        QCOMPARE(ref->thread(), QThread::currentThread());
        dev.setPort(nullptr);
        ref.release();
        SmartSettings(SmartSettings::Global).setValue(QStringLiteral("Connect/Serilo"), true);
    }

    // The simulated device (used by the other line tests) checked by
    // libmodbus as the independent master.
    void libmodbusClientReadsSimulatedDevice()
    {
        MbSimLine line(3);
        QVERIFY(line.isValid());
        {
            auto l = line.lock();
            line.device().setNeedsUnlock(false);
            line.device().setHoldingRange(10, {11, 22, 33, 44});
            line.device().setHolding(50, 0);
        }
        MbRtuClient client(line.path(), 3);
        QVERIFY(client.isValid());
        QVector<quint16> got;
        QVERIFY2(client.readHolding(10, 4, &got), qPrintable(client.lastError()));
        QCOMPARE(got, QVector<quint16>({11, 22, 33, 44}));
        QVERIFY2(client.writeHolding(50, {0x1234}), qPrintable(client.lastError()));
        auto l = line.lock();
        QCOMPARE(line.device().holding(50), quint16(0x1234));
    }

    void setupFailsClearly_data()
    {
        kinds();
    }
    // One and a half stop bits does not exist on this platform: the setup
    // fails with the port's error and the attach gives the port back.
    void setupFailsClearly()
    {
        QFETCH(QString, kind);
        PtyPeer line;
        RecordingPrinter rec;
        PortPtr port(makePort(kind, line.slavePath()));
        QVERIFY(port->open(true));
        const SerialSettings bad(9600, 8, 0, 1);
        QVERIFY(!port->attach(QThread::currentThread(), bad));
        QVERIFY(!port->isHeld());
        QCOMPARE(rec.last().text, QStringLiteral("Не удалось поменять параметры порта на 9600;n;8;1.5"));
        // Applies later good settings in full (no parity: a pty refuses it
        // to the Qt serial port, which reads the framing back).
        rec.clear();
        QVERIFY2(port->attach(QThread::currentThread(), SerialSettings(4800, 8, 0, 0)), qPrintable(rec.count() ? rec.last().text + rec.last().details : QString()));
        QCOMPARE(port->currentSettings(), SerialSettings(4800, 8, 0, 0));
        port->free();
        QVERIFY(!port->waitForReadyRead(-1));
    }

    void openFailures_data()
    {
        kinds();
    }
    void openFailures()
    {
        QFETCH(QString, kind);
        RecordingPrinter rec;
        PortPtr port(makePort(kind, QStringLiteral("/dev/no-such-tty")));
        QVERIFY(!port->open(true));
        QVERIFY(!port->isOpen());
        QCOMPARE(rec.last().text, QStringLiteral("Не удалось открыть порт /dev/no-such-tty"));
    }

    void seriloSetupBeforeOpenChangesNothing()
    {
        PtyPeer line;
        Serilo port{ConnectOptions(line.slavePath())};
        QVERIFY(port.setup(SerialSettings::withRate(19200)));
        QVERIFY(!port.currentSettings().isValid());
        QVERIFY(port.open(true));
        QVERIFY(port.setup(SerialSettings::withRate(19200)));
        QCOMPARE(port.currentSettings(), SerialSettings::withRate(19200));
        port.close();
    }

    // A line that takes no more bytes (output suspended, as by a stray XOFF
    // or a missing handshake): the Serilo write sends nothing, the port
    // reopens the line, which clears the stop, and sends again; the Qt port
    // gives up within its bound instead of hanging.
    void stuckLine_data()
    {
        kinds();
    }
    void stuckLine()
    {
        QFETCH(QString, kind);
        PtyPeer line;
        line.start();
        PortPtr port(makePort(kind, line.slavePath()));
        LogCatcher log(port->log());
        QVERIFY(port->open(true));
        QVERIFY(port->attach(QThread::currentThread(), SerialSettings::withRate(115200)));
        QCOMPARE(tcflow(line.slaveFd(), TCOOFF), 0);
        const QByteArray frame = mbframe::readHolding(1, 0, 1);
        QElapsedTimer t;
        t.start();
        const int n = port->write(frame);
        if (kind == QLatin1String("serilo")) {
            QVERIFY(log.has(QStringLiteral("не удалось отправить: ")));
            QVERIFY(log.has(QStringLiteral("требуется переоткрытие порта")));
            QCOMPARE(n, frame.size());
            QVERIFY(log.has(QStringLiteral("отправляем снова: ")));
            QVERIFY(line.waitForBytes(frame.size(), 5000));
            QCOMPARE(line.takeReceived(), frame);
            QCOMPARE(port->currentSettings(), SerialSettings::withRate(115200)); // applied again
        } else {
            QCOMPARE(n, -1);
            QVERIFY(log.has(QStringLiteral("не удалось отправить: ")));
            tcflow(line.slaveFd(), TCOON);
        }
        QVERIFY(t.elapsed() < 30000);
        port->free();
    }
};

QTEST_GUILESS_MAIN(TestSeriloPort)
#include "tst_seriloport.moc"
