// The device object: connection states with their change events, demo
// devices, the failure-state notifications, icon, channel and tool tip.

#include "fixtures/modalrecorder.h"
#include "fixtures/portsetup.h"
#include "fixtures/recordingprinter.h"
#include "fixtures/simprofiles.h"

#include "tavrocommon/device/failurecode.h"
#include "tavrocommon/device/logmetadata.h"
#include "tavrocommon/device/qdevice.h"
#include "tavrocommon/link/port.h"

#include <QtTest>

#include <QThread>

Q_DECLARE_METATYPE(ConnectOptions)

// Counts the change events a device posts to it.
class Listener : public QObject {
public:
    int count = 0;
    QDevice *last = nullptr;
    bool event(QEvent *e) override
    {
        if (e->type() == DeviceChangedEvent::EventType) {
            ++count;
            last = static_cast<DeviceChangedEvent *>(e)->device;
            return true;
        }
        return QObject::event(e);
    }
    // Delivers what was posted and answers how many arrived since the last call.
    int take()
    {
        QCoreApplication::sendPostedEvents(this, DeviceChangedEvent::EventType);
        const int n = count;
        count = 0;
        return n;
    }
};

class TestQDevice : public QObject {
    Q_OBJECT

    PortTestDir m_dir;

    // A Modbus device of the profile on its own line at 19200 baud, number 17.
    static QDevice *lineDevice(SimDeviceLine &line, const SimProfile &p)
    {
        line.speakModbus(p, 17);
        QDevice *d = QDevice::createDevice(ConnectOptions(line.path()), dev::Modbus, DevAddress(true, 17));
        d->setName(QStringLiteral("тест"));
        d->setSerialSettings(SerialSettings::withRate(19200));
        return d;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.enter());
        m_dir.holdSettings();
        m_dir.holdErrorLog();
    }

    void newDevice()
    {
        QDevice d;
        QVERIFY(d.isDisconnected());
        QCOMPARE(d.protocol(), 0);
        QCOMPARE(d.address(), DevAddress(true, 255));
        QVERIFY(!d.serialSettings().isValid());
        QVERIFY(d.info().isNull());
        QVERIFY(d.storedUuid().isNull());
        const QUuid u = d.uuid();
        QVERIFY(!u.isNull());
        QCOMPARE(d.uuid(), u);
        QVERIFY(!d.isConfigured());

        QScopedPointer<QDevice> demo(QDevice::createDemoDevice(DevInfo(1, 210, 10, 12, false)));
        QVERIFY(demo->isDemo() && demo->isConfigured());
        QCOMPARE(demo->serialSettings(), SerialSettings::defaults());
        QCOMPARE(demo->info(), DevInfo(1, 210, 10, 12, false));
        QCOMPARE(demo->channelName(), QStringLiteral("Демонстрационный режим"));
    }

    // Every row of the connection table with the events it posts.
    void transitionsAndEvents()
    {
        RecordingPrinter rec;
        ModalRecorder boxes;
        SimDeviceLine line;
        QVERIFY(line.isValid());
        Listener listener;
        QScopedPointer<QDevice> d(lineDevice(line, supportedSimProfiles().at(3)));
        d->addListener(&listener);

        QVERIFY(d->connect(false));
        QVERIFY(d->isOK());
        QCOMPARE(listener.take(), 2); // connecting, connected
        QCOMPARE(listener.last, d.data());
        QCOMPARE(d->info(), DevInfo(1, 210, 10, 12, false));
        QVERIFY(d->portLog());
        QCOMPARE(d->connectIconName(), QStringLiteral(":online_ok.png"));

        // Connecting again: refused, nothing changes.
        QVERIFY(!d->connect(false));
        QCOMPARE(rec.takeConditions(), QStringList{QStringLiteral("isDisconnected()")});
        QCOMPARE(listener.take(), 0);

        d->deactivate();
        QCOMPARE(d->connectStatus(), int(QDevice::Disconnecting));
        QCOMPARE(listener.take(), 1);
        d->disconnect();
        QVERIFY(d->isDisconnected());
        QCOMPARE(listener.take(), 1);
        QVERIFY(!d->portLog());
        // The identification stays for the list and the pages.
        QCOMPARE(d->info().model, quint8(210));

        d->disconnect(); // 0 -> 0
        QCOMPARE(listener.take(), 1);

        QVERIFY(d->connect(false));
        listener.take();
        d->disconnect(); // 2 -> 0 through deactivate
        QVERIFY(d->isDisconnected());
        QCOMPARE(listener.take(), 3);

        // A line that cannot be opened.
        d->setConnectOptions(ConnectOptions(m_dir.filePath(QStringLiteral("no-such-tty"))));
        QVERIFY(!d->connect(false));
        QVERIFY(d->isDisconnected());
        QCOMPARE(listener.take(), 2);
        QVERIFY(boxes.requests.isEmpty());
    }

    // Deactivating a device that is not connected reports and changes nothing.
    void deactivateOnlyWhenConnected()
    {
        RecordingPrinter rec;
        Listener listener;
        QDevice d;
        d.addListener(&listener);
        d.deactivate();
        QVERIFY(d.isDisconnected());
        QCOMPARE(listener.take(), 0);
        QVERIFY(rec.has(geh::ERROR, QStringLiteral("Status=0")));
        QCOMPARE(rec.conditions(), QStringList{QStringLiteral("isOK()")});

        rec.clear();
        d.setConnectStatus(QDevice::Connecting);
        listener.take();
        d.deactivate();
        QVERIFY(d.isConnecting());
        QVERIFY(rec.has(geh::ERROR, QStringLiteral("Status=1")));
        d.disconnect(); // still connecting: reported, state kept
        QVERIFY(d.isConnecting());
        QVERIFY(rec.conditions().contains(QStringLiteral("!isConnecting()")));
        QCOMPARE(listener.take(), 1);
    }

    // An unsupported model is disconnected again: three events of the
    // disconnection, then the warning (a box in the GUI thread, the thread's
    // printer in a connecter thread).
    void unsupportedModel()
    {
        RecordingPrinter rec;
        ModalRecorder boxes;
        SimDeviceLine line;
        SimProfile p{1, 30, 1, 12, false, 12};
        Listener listener;
        QScopedPointer<QDevice> d(lineDevice(line, p));
        d->addListener(&listener);

        QVERIFY(!d->connect(true));
        QVERIFY(d->isDisconnected());
        QCOMPARE(listener.take(), 4); // connecting, deactivate, disconnect, final
        QCOMPARE(boxes.requests.size(), 1);
        QCOMPARE(boxes.lastTitle(), QStringLiteral("Предупреждение"));
        QCOMPARE(boxes.lastText(), QDevice::unsupportedModelText());

        boxes.requests.clear();
        QStringList threadReports;
        bool ok = true;
        // A connecter thread; the GUI thread keeps its events running meanwhile,
        // as connect-all does.
        QScopedPointer<QThread> worker(QThread::create([&] {
            RecordingPrinter own(RecordingPrinter::CurrentThread);
            ok = d->connect(false);
            threadReports = own.texts();
        }));
        worker->start();
        while (!worker->wait(1))
            QCoreApplication::processEvents();
        QVERIFY(!ok);
        QVERIFY(boxes.requests.isEmpty());
        QCOMPARE(threadReports, QStringList{QDevice::unsupportedModelText()});
    }

    // Demo devices pick their protocol from the model and open no line.
    void demoConnect_data()
    {
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("protocol");
        QTest::newRow("Tavro 10") << 1 << 10 << 1;
        QTest::newRow("Tavro 20") << 1 << 20 << 1;
        QTest::newRow("Tavro 110") << 1 << 110 << 2;
        QTest::newRow("Tavro 210") << 1 << 210 << 2;
        QTest::newRow("Mirel 25") << 2 << 25 << 2;
        QTest::newRow("Mirel 245") << 2 << 245 << 2;
    }
    void demoConnect()
    {
        QFETCH(int, family);
        QFETCH(int, model);
        QFETCH(int, protocol);
        RecordingPrinter rec;
        ModalRecorder boxes;
        Listener listener;
        // The highest supported firmware: no firmware warning.
        DevInfo info;
        for (const DevInfo &row : DevInfo::supportedModels())
            if (row.family == family && row.model == model)
                info = row;
        QScopedPointer<QDevice> d(QDevice::createDemoDevice(info));
        d->addListener(&listener);
        QVERIFY(d->connect(true));
        QVERIFY(d->isOK());
        QCOMPARE(d->protocol(), protocol);
        QCOMPARE(d->detectedInfo(), info);
        QVERIFY(!d->portLog());
        QCOMPARE(listener.take(), 2);
        d->disconnect();
        QVERIFY(d->isDisconnected());
        QCOMPARE(rec.count(), 0);
        QVERIFY(boxes.requests.isEmpty());
    }

    void lastQueryFailed()
    {
        Listener listener;
        QDevice d;
        d.addListener(&listener);
        d.setConnectStatus(QDevice::Connected);
        listener.take();
        d.setLastQueryFailed(true);
        d.setLastQueryFailed(true);
        QCOMPARE(listener.take(), 1);
        QCOMPARE(d.connectIconName(), QStringLiteral(":online_alert.png"));
        QVERIFY(d.toolTipStr().startsWith(QStringLiteral("Соединение с устройством: сбой при последнем запросе\n")));
        d.setLastQueryFailed(false);
        QCOMPARE(listener.take(), 1);
        d.setConnectStatus(QDevice::Disconnected);
    }

    // Failure-level changes notify; acknowledging an unchanged level 2 too.
    void failureState()
    {
        Listener listener;
        QDevice d;
        d.addListener(&listener);
        const LogMetaData header;
        const FailureCode none;
        const FailureCode two(0x21, 0, 0); // flags 0 and 5

        d.updateFailureState(none, header);
        QCOMPARE(d.failureState().level(), 1);
        QCOMPARE(listener.take(), 1);
        d.updateFailureState(none, header);
        QCOMPARE(listener.take(), 0);
        d.updateFailureState(two, header);
        QCOMPARE(d.failureState().level(), 2);
        QCOMPARE(listener.take(), 1);

        DevFailureState before;
        d.setFailureStateReaded(before); // nothing shown yet: level stays 2, still notifies
        QCOMPARE(d.failureState().level(), 2);
        QCOMPARE(listener.take(), 1);
        d.setFailureStateReaded(d.failureState());
        QCOMPARE(d.failureState().level(), 3);
        QCOMPARE(listener.take(), 1);
        d.setFailureStateReaded(d.failureState()); // 3 -> 3: quiet
        QCOMPARE(listener.take(), 0);

        // Disconnected with acknowledged failures: the failure line stays.
        QCOMPARE(d.toolTipStr(), QStringLiteral("Соединение с устройством: не установлено\n"
                                                "Аварийные ситуации или неисправности: есть"));
        d.updateFailureState(none, header);
        QCOMPARE(d.toolTipStr(), QStringLiteral("Соединение с устройством: не установлено\n"));
        d.setConnectStatus(QDevice::Connected);
        QCOMPARE(d.toolTipStr(), QStringLiteral("Соединение с устройством: установлено\n"
                                                "Аварийные ситуации или неисправности: не обнаружены"));
        d.setConnectStatus(QDevice::Disconnected);
    }

    void iconsAndChannels()
    {
        QDevice d;
        const QStringList icons{":offline.png", ":orange.png", ":online_ok.png", ":disconnecting.png"};
        for (int st = 0; st < 4; ++st) {
            d.setConnectStatus(st);
            QCOMPARE(d.connectIconName(), icons.at(st));
        }
        d.setConnectStatus(QDevice::Disconnected);

        QScopedPointer<QDevice> tcp(QDevice::createDevice(tcpLine(502), 2, DevAddress(true, 5)));
        QVERIFY(tcp->isConfigured());
    }

    // The line's port name (host:port for TCP); "Сеть" only for a TCP line
    // without one, and a serial line without a name is a fault.
    void channelName_data()
    {
        QTest::addColumn<ConnectOptions>("options");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("asserts");
        ConnectOptions noHost = tcpLine(4001);
        noHost.line.hostAddress.clear();
        QTest::newRow("serial") << ConnectOptions("/dev/ttyS3") << "/dev/ttyS3" << 0;
        QTest::newRow("tcp") << tcpLine(502) << "127.0.0.1:502" << 0;
        QTest::newRow("tcp without host") << noHost << "Сеть" << 0;
        QTest::newRow("serial without name") << ConnectOptions(QString()) << "?" << 1;
    }
    void channelName()
    {
        QFETCH(ConnectOptions, options);
        QFETCH(QString, name);
        QFETCH(int, asserts);
        RecordingPrinter rec;
        QScopedPointer<QDevice> d(QDevice::createDevice(options, 2, DevAddress(true, 5)));
        QCOMPARE(d->channelName(), name);
        QCOMPARE(rec.asserts(), asserts);
    }
};

QTEST_MAIN(TestQDevice)
#include "tst_qdevice.moc"
