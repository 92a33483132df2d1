/*
 * Tests PGStateMirel25 and sendControlCommand against a Modbus simulator that holds the Mirel 25
 * register block, plus a SimService that answers commands. requests() decodes every frame the
 * simulator logged into function:start+count, with the written values for function 16, so each
 * test can compare the exact exchange. Mirel25Rig loads the block, attaches the service and then
 * clears the log.
 */
#include "tavrocommon/device/devinfo.h"
#include "tavrocommon/device/qdevice.h"
#include "tavrocommon/statelog/pgstatemirel25.h"

#include "fixtures/recordingprinter.h"
#include "fixtures/simprofiles.h"
#include "fixtures/simrig.h"
#include "fixtures/simservice.h"

#include <QtTest>

#include <memory>

namespace {

const int M = DevInfo::Mirel;

// Function, start and count (or the values written) of every request.
QStringList requests(const MbSimDevice &sim)
{
    QStringList out;
    for (const QByteArray &f : sim.requests()) {
        const int fn = quint8(f.at(1));
        const int start = (quint8(f.at(2)) << 8) | quint8(f.at(3));
        const int n = (quint8(f.at(4)) << 8) | quint8(f.at(5));
        QString r = QStringLiteral("%1:%2+%3").arg(fn).arg(start).arg(n);
        if (fn == 16) {
            QStringList v;
            for (int i = 0; i < n; ++i)
                v << QString::number((quint8(f.at(7 + 2 * i)) << 8) | quint8(f.at(8 + 2 * i)), 16);
            r += QStringLiteral("=") + v.join(QLatin1Char(','));
        }
        out << r;
    }
    return out;
}

struct Mirel25Rig : SimRig {
    SimService service;
    Mirel25Rig() : SimRig(M, 25, 1, 0)
    {
        sim.setHoldingRange(0, mirel25Block());
        service.attach(sim, true);
        // Clearing last makes requests() list only the frames sent after the rig is built.
        sim.clearLog();
    }
};

} // namespace

class TestPGStateMirel25 : public QObject {
    Q_OBJECT
    RecordingPrinter m_rec;

private slots:
    void init() { m_rec.clear(); }

    // The whole block in one request; the controlled temperature and the
    // active set temperature go into the point (0: no value).
    void read_data()
    {
        QTest::addColumn<quint16>("temperature");
        QTest::addColumn<quint16>("active");
        QTest::addColumn<double>("t1");
        QTest::addColumn<double>("t2");
        // The temperature is in hundredths: 2150 gives 21.5, and 0xFFCE, -50 as a signed word,
        // gives -0.5. An active set temperature of 0 means no value, and the point then holds -80.
        QTest::newRow("2150 and 22") << quint16(2150) << quint16(22) << 21.5 << 22.0;
        QTest::newRow("no set temperature") << quint16(2150) << quint16(0) << 21.5 << -80.0;
        QTest::newRow("below zero") << quint16(0xFFCE) << quint16(5) << -0.5 << 5.0;
    }
    void read()
    {
        QFETCH(quint16, temperature);
        QFETCH(quint16, active);
        QFETCH(double, t1);
        QFETCH(double, t2);
        Mirel25Rig rig;
        // 17 words from register 0, matching "3:0+17"; index 8 is the active set temperature, 9
        // the temperature, 14 the main state code and 16 the main failure code.
        rig.sim.setHoldingRange(0, {0, 0, 0, 1, 45, 64, 0, 3, active, temperature, 0, 96, 0, 0, 0x1002, 0, 0x0040});

        PGStateMirel25 s;
        QVERIFY(!s.valid);
        QVERIFY(s.read(&rig.dev));
        QCOMPARE(requests(rig.sim), QStringList{QStringLiteral("3:0+17")});
        QVERIFY(s.valid);
        QCOMPARE(s.remoteControl, quint16(1));
        QCOMPARE(s.netSetTemperature, quint16(45));
        QCOMPARE(s.netControlPeriod, quint16(64));
        QCOMPARE(s.modeSwitch, quint16(3));
        QCOMPARE(s.activeSetTemperature, active);
        QCOMPARE(s.controlPeriod, quint16(96));
        QCOMPARE(s.mainStateCode, quint16(0x1002));
        QCOMPARE(s.mainFailureCode, quint16(0x0040));
        // value(7) here and value(0) on the copy both give the active set temperature.
        QCOMPARE(s.value(7), int(active));
        QCOMPARE(s.log.dataLength(), 1);
        QCOMPARE(s.log.point(0).t[0], t1);
        QCOMPARE(s.log.point(0).t[1], t2);
        QVERIFY(s.log.point(0).time.isValid());

        std::unique_ptr<PGState> copy(s.clone());
        QCOMPARE(copy->value(0), int(active));
        QCOMPARE(copy->log.dataLength(), 1);
        QVERIFY(!copy->hasDriveState());
        QCOMPARE(m_rec.asserts(), 0);
    }

    // A failed read clears valid and keeps the fields and the log.
    void failedRead()
    {
        Mirel25Rig rig;
        PGStateMirel25 s;
        QVERIFY(s.read(&rig.dev));
        // The simulator answers only at 99, so the device's own number gets no reply.
        rig.sim.setSlaveId(99); // nobody answers at the device's number
        QVERIFY(!s.read(&rig.dev));
        QVERIFY(!s.valid);
        // 45 is what the first read took from mirel25Block(); a failed read must leave it.
        QCOMPARE(s.activeSetTemperature, quint16(45));
        QCOMPARE(s.log.dataLength(), 1);
    }

    void demoAndNull()
    {
        std::unique_ptr<QDevice> d(QDevice::createDemoDevice(DevInfo(M, 25, 1, 0, false)));
        PGStateMirel25 s;
        QVERIFY(s.read(d.get()));
        QVERIFY(s.valid);
        QCOMPARE(QList<int>({s.remoteControl, s.netSetTemperature, s.netControlPeriod, s.modeSwitch,
                             s.activeSetTemperature, s.controlPeriod, s.mainStateCode, s.mainFailureCode}),
                 QList<int>({0, 18, 32, 8, 19, 32, 1, 0}));
        QCOMPARE(s.log.dataLength(), 1);

        // A null device fails the read and records the single condition "d", which takeConditions
        // removes.
        QVERIFY(!s.read(nullptr));
        QCOMPARE(m_rec.takeConditions(), QStringList{QStringLiteral("d")});
    }

    // A command is one write of registers 0 and 1 (argument, command) and
    // no unlock word.
    void command_data()
    {
        QTest::addColumn<quint16>("command");
        QTest::addColumn<quint16>("argument");
        QTest::addColumn<QString>("request");
        // The expected request lists the argument, then the command, in hex: 22 shows as 16 and
        // 512 as 200.
        QTest::newRow("open") << quint16(0x0100) << quint16(0) << "16:0+2=0,100";
        QTest::newRow("set temperature") << quint16(0x1A00) << quint16(22) << "16:0+2=16,1a00";
        QTest::newRow("control period") << quint16(0x2A00) << quint16(512) << "16:0+2=200,2a00";
    }
    void command()
    {
        QFETCH(quint16, command);
        QFETCH(quint16, argument);
        QFETCH(QString, request);
        Mirel25Rig rig;
        int status = -1;
        // status receives the exception code, 0 on success; the call without a status pointer must
        // succeed as well.
        QVERIFY(sendControlCommand(&rig.dev, command, argument, &status));
        QCOMPARE(status, 0);
        QCOMPARE(requests(rig.sim), QStringList{request});
        // The service received exactly this one command.
        QCOMPARE(rig.service.commands(), QList<quint16>{command});
        QVERIFY(sendControlCommand(&rig.dev, command, argument));
    }

    // The firmware refuses a command with exception 3; a silent device gives
    // status 0.
    void refusedCommand()
    {
        Mirel25Rig rig;
        // With stop-bit commands refused, both stop-bit commands fail and neither reaches the
        // service's command list.
        rig.service.setRefuseStopBits(true);
        int status = -1;
        QVERIFY(!sendControlCommand(&rig.dev, drivecmd::OneStopBit, 0, &status));
        QCOMPARE(status, 3);
        QVERIFY(!sendControlCommand(&rig.dev, drivecmd::TwoStopBits, 0));
        QVERIFY(rig.service.commands().isEmpty());

        // With nobody at the device's number no exception reply comes, so status is 0.
        rig.sim.setSlaveId(99);
        status = -1;
        QVERIFY(!sendControlCommand(&rig.dev, drivecmd::Stop, 0, &status));
        QCOMPARE(status, 0);
    }
};

QTEST_MAIN(TestPGStateMirel25)
#include "tst_pgstatemirel25.moc"
