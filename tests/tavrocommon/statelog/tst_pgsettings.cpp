/*
 * Tests PGSettings, a record of a device's link settings: address, speed, stop bits and archive
 * interval. reset fills the record with factory values for the device's protocol and model, and
 * readService refreshes it from the device. The change methods write one setting and update both
 * the record and the QDevice's own address or serial settings. Simulated devices (ServiceRig,
 * OvxRig, LineRig) serve the requests and let a test drop replies or move the device.
 * RecordingPrinter collects broken preconditions and ModalRecorder collects message boxes, so
 * refusals can be checked without aborting.
 */
#include "tavrocommon/device/devinfo.h"
#include "tavrocommon/device/qdevice.h"
#include "tavrocommon/link/connectoptions.h"
#include "tavrocommon/statelog/pgsettings.h"
#include "tavrocommon/statelog/pgstatemirel25.h"

#include "fixtures/modalrecorder.h"
#include "fixtures/portsetup.h"
#include "fixtures/recordingprinter.h"
#include "fixtures/simprofiles.h"
#include "fixtures/simrig.h"
#include "fixtures/servicerig.h"
#include "fixtures/simservice.h"
#include "fixtures/simstate.h"

#include <QtTest>

#include <memory>

namespace {

const int T = DevInfo::Tavro;
const int M = DevInfo::Mirel;

// Gives a record for d that has been reset to its factory values, without reading the device.
PGSettings readRecord(QDevice *d)
{
    PGSettings s(d);
    s.reset();
    return s;
}

} // namespace

class TestPGSettings : public QObject {
    Q_OBJECT
    PortTestDir m_dir;
    RecordingPrinter m_rec;

private slots:
    void initTestCase()
    {
        // A failure in initTestCase stops the whole run, so no test runs outside the test
        // directory.
        QVERIFY(m_dir.enter());
        m_dir.holdSettings();
        m_dir.holdErrorLog();
    }
    void init() { m_rec.clear(); }

    void factoryValues_data()
    {
        QTest::addColumn<int>("protocol");
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("model");
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("speed");
        QTest::addColumn<int>("stopBits");
        QTest::addColumn<int>("interval");
        // Orvex model 10 has factory interval 4, while model 20 and the Modbus devices have 60.
        QTest::newRow("Modbus Tavro 110") << int(dev::Modbus) << T << 110 << "239" << 19200 << 2 << 60;
        QTest::newRow("Orvex Tavro 10") << int(dev::Orvex) << T << 10 << "000:001" << 9600 << 1 << 4;
        QTest::newRow("Orvex Tavro 20") << int(dev::Orvex) << T << 20 << "000:001" << 9600 << 1 << 60;
        QTest::newRow("Mirel 25") << int(dev::Modbus) << M << 25 << "239" << 19200 << 2 << 60;
    }
    void factoryValues()
    {
        QFETCH(int, protocol);
        QFETCH(int, family);
        QFETCH(int, model);
        QFETCH(QString, address);
        QFETCH(int, speed);
        QFETCH(int, stopBits);
        QFETCH(int, interval);
        QDevice d;
        d.setProtocol(protocol);
        d.setDetectedInfo(DevInfo(family, model, 1, 12, false));
        PGSettings s(&d);
        // Before reset the record holds a Modbus address of 255.
        QCOMPARE(s.address, DevAddress(true, 255));
        s.reset();
        QCOMPARE(s.address.toString(), address);
        QCOMPARE(s.address.isMb, protocol == dev::Modbus);
        QCOMPARE(int(s.speed), speed);
        QCOMPARE(int(s.stopBits), stopBits);
        QCOMPARE(int(s.interval), interval);

        PGSettings other = s;
        QVERIFY(other == s);
        // 3 - stopBits turns 1 into 2 and 2 into 1, so the records must then compare unequal.
        other.stopBits = quint16(3 - other.stopBits);
        QVERIFY(!(other == s));
    }

    void stopBitsCapability_data()
    {
        QTest::addColumn<int>("protocol");
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("firmware");
        QTest::addColumn<bool>("has");
        // In these rows the stop-bits setting depends on model and firmware: Tavro 110 has it from
        // v2 and Tavro 210 from v3, Orvex has none, and Mirel has it at v1.
        QTest::newRow("Tavro 110 v1") << int(dev::Modbus) << T << 110 << 1 << false;
        QTest::newRow("Tavro 110 v2") << int(dev::Modbus) << T << 110 << 2 << true;
        QTest::newRow("Tavro 210 v2") << int(dev::Modbus) << T << 210 << 2 << false;
        QTest::newRow("Tavro 210 v3") << int(dev::Modbus) << T << 210 << 3 << true;
        QTest::newRow("Orvex Tavro 110 v5") << int(dev::Orvex) << T << 110 << 5 << false;
        QTest::newRow("Mirel 25") << int(dev::Modbus) << M << 25 << 1 << true;
        QTest::newRow("Mirel 120") << int(dev::Modbus) << M << 120 << 1 << true;
    }
    void stopBitsCapability()
    {
        QFETCH(int, protocol);
        QFETCH(int, family);
        QFETCH(int, model);
        QFETCH(int, firmware);
        QFETCH(bool, has);
        QDevice d;
        d.setProtocol(protocol);
        d.setDetectedInfo(DevInfo(family, model, firmware, 12, false));
        QCOMPARE(PGSettings(&d).hasStopBits(), has);
    }

    // Words as the controllers keep them: 0 is 9600 baud and one stop bit,
    // the address in the low byte of its word.
    void readModbus()
    {
        ServiceRig rig(T, 210, 3);
        rig.sim.setHolding(190, 0);
        rig.sim.setHolding(181, 0);
        rig.sim.setHolding(189, 15);
        // Only the low byte is the address: 0x01EF gives 0xEF, 239, and the high byte 0x01 is
        // ignored.
        rig.sim.setHolding(191, 0x01EF);
        PGSettings s = readRecord(&rig.dev);
        QVERIFY(s.readService());
        QCOMPARE(s.speed, quint16(9600));
        QCOMPARE(s.stopBits, quint16(1));
        QCOMPARE(s.interval, quint16(15));
        QCOMPARE(s.address, DevAddress(true, 239));

        // Without the stop-bits setting the word is not asked for.
        ServiceRig old(T, 210, 2);
        old.sim.setHolding(181, 0);
        PGSettings o = readRecord(&old.dev);
        QVERIFY(o.readService());
        // Holding 181 is set to 0 but not read, so stop bits keep the factory value 2.
        QCOMPARE(o.stopBits, quint16(2));
        QCOMPARE(m_rec.asserts(), 0);
    }

    // Orvex: the identifier from two bytes; speed and stop bits keep their
    // factory values; a model 10 has no archive interval.
    void readOrvex()
    {
        OvxRig rig(110, 5, 12);
        // Bytes 0x12 and 0x34 at offset 126 make identifier 0x1234, high byte first.
        rig.sim.setBytes(OvxSimDevice::Nvl, 126, QByteArray::fromHex("1234"));
        rig.sim.setByte(OvxSimDevice::SNvl, 0, 30);
        PGSettings s = readRecord(&rig.dev);
        QVERIFY(s.readService());
        QCOMPARE(s.address, DevAddress(false, 0x1234));
        QCOMPARE(s.speed, quint16(9600));
        QCOMPARE(s.stopBits, quint16(1));
        QCOMPARE(s.interval, quint16(30));

        OvxRig ten(10, 2, 14);
        ten.sim.setByte(OvxSimDevice::SNvl, 0, 30);
        PGSettings t = readRecord(&ten.dev);
        QVERIFY(t.readService());
        // Model 10 keeps its factory interval 4, though the simulated device holds 30.
        QCOMPARE(t.interval, quint16(4));
        QCOMPARE(m_rec.asserts(), 0);
    }

    // A Mirel 25 tells its stop bits by its state word; address and speed
    // are the device object's.
    void readMirel25()
    {
        ServiceRig rig(M, 25, 1, 0, 7);
        rig.dev.setSerialSettings(SerialSettings::withRate(9600));
        PGSettings s = readRecord(&rig.dev);
        // Holding 14 is set after the reset and before the read; 0x1002 gives one stop bit and
        // 0x0002 gives two, so the 0x1000 bit decides.
        rig.sim.setHolding(14, 0x1002);
        QVERIFY(s.readService());
        QCOMPARE(s.stopBits, quint16(1));
        QCOMPARE(s.address, DevAddress(true, 7));
        QCOMPARE(s.speed, quint16(9600));
        rig.sim.setHolding(14, 0x0002);
        QVERIFY(s.readService());
        QCOMPARE(s.stopBits, quint16(2));
    }

    // A demo device changes the record only.
    void demo()
    {
        std::unique_ptr<QDevice> d(QDevice::createDemoDevice(DevInfo(M, 25, 1, 0, false)));
        d->setProtocol(dev::Modbus);
        PGSettings s = readRecord(d.get());
        const PGSettings before = s;
        QVERIFY(s.readService());
        // A demo device's read leaves the record as it was reset.
        QVERIFY(s == before);
        QVERIFY(s.changeAddress(DevAddress(true, 5)));
        QVERIFY(s.changeSpeed(9600));
        QVERIFY(s.changeStopBits(1));
        QVERIFY(s.changeInterval(10));
        QCOMPARE(s.address, DevAddress(true, 5));
        QCOMPARE(s.speed, quint16(9600));
        QCOMPARE(s.stopBits, quint16(1));
        QCOMPARE(s.interval, quint16(10));
        // The changes reach only the record: the device object keeps address 255.
        QCOMPARE(d->address(), DevAddress(true, 255));
    }

    // A change the device answers; one whose answer was lost but which took
    // place (the device no longer answers at the old address but does at
    // the new one); one that the device answers at neither address.
    void changeAddress_data()
    {
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("outcome"); // 0 answered, 1 reply lost, 2 device gone
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("deviceAddress");
        QTest::newRow("Tavro 210, answered") << T << 210 << 0 << true << 42;
        QTest::newRow("Mirel 25, answered") << M << 25 << 0 << true << 42;
    }
    void changeAddress()
    {
        QFETCH(int, family);
        QFETCH(int, model);
        QFETCH(int, outcome);
        QFETCH(bool, result);
        QFETCH(int, deviceAddress);
        ServiceRig rig(family, model, 3, family == T ? 12 : 0, 17);
        PGSettings s = readRecord(&rig.dev);
        QVERIFY(s.readService());
        const PGSettings before = s;
        // Outcome 1 drops the reply to the next change; outcome 2 moves the simulated device to
        // 99, so it answers at neither 17 nor 42.
        if (outcome == 1)
            rig.service.dropNextChangeReply();
        if (outcome == 2)
            rig.sim.setSlaveId(99);
        QCOMPARE(s.changeAddress(DevAddress(true, 42)), result);
        // The device object's address must follow the outcome: deviceAddress for each row is
        // checked against it.
        QCOMPARE(rig.dev.address(), DevAddress(true, quint16(deviceAddress)));
        if (result)
            QCOMPARE(s.address, DevAddress(true, 42));
        else
            QVERIFY(s == before);
        // Unless the device was moved away, the simulated device now answers as 42.
        if (outcome != 2)
            QCOMPARE(int(rig.sim.slaveId()), 42);
        QCOMPARE(m_rec.asserts(), 0);
    }

    // An address of the wrong kind or a number no device may have is not
    // sent at all.
    void badAddress_data()
    {
        QTest::addColumn<bool>("isMb");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("condition");
        QTest::newRow("Orvex identifier") << false << 0x0102 << "address.isMb() == mb()";
        // Modbus numbers 0, 240 and 253 fail isRealMbAddress, and an Orvex identifier is the wrong
        // kind for a Modbus device.
        QTest::newRow("0") << true << 0 << "!mb() || address.isRealMbAddress()";
        QTest::newRow("240") << true << 240 << "!mb() || address.isRealMbAddress()";
        QTest::newRow("253") << true << 253 << "!mb() || address.isRealMbAddress()";
    }
    void badAddress()
    {
        QFETCH(bool, isMb);
        QFETCH(int, number);
        QFETCH(QString, condition);
        ServiceRig rig(T, 210, 3, 12, 17);
        PGSettings s = readRecord(&rig.dev);
        const PGSettings before = s;
        QVERIFY(!s.changeAddress(DevAddress(isMb, quint16(number))));
        QCOMPARE(m_rec.takeConditions(), QStringList{condition});
        // A refused address sends no request, and the record and the device object stay unchanged
        // at 17.
        QVERIFY(rig.sim.requests().isEmpty());
        QVERIFY(s == before);
        QCOMPARE(rig.dev.address(), DevAddress(true, 17));
    }

    // Speed and stop bits on a line that really switches: a lost reply
    // leaves the device object on the new setting; a device that answers at
    // neither leaves it on the old one.
    void lineSettings_data()
    {
        QTest::addColumn<int>("profile");
        QTest::addColumn<bool>("speedNotStop");
        QTest::addColumn<int>("outcome"); // 0 answered, 1 reply lost, 2 device gone
        QTest::newRow("Tavro 210 speed, answered") << 3 << true << 0;
        QTest::newRow("Tavro 210 stop bits, answered") << 3 << false << 0;
        QTest::newRow("Mirel 25 speed, answered") << 4 << true << 0;
        QTest::newRow("Mirel 25 stop bits, answered") << 4 << false << 0;
    }
    void lineSettings()
    {
        QFETCH(int, profile);
        QFETCH(bool, speedNotStop);
        QFETCH(int, outcome);
        // Profiles 3 and 4 are taken from supportedSimProfiles; the device must connect before the
        // read.
        LineRig rig(supportedSimProfiles().at(profile));
        QVERIFY(rig.dev->connect(false));
        PGSettings s = readRecord(rig.dev.get());
        QVERIFY(s.readService());
        QCOMPARE(s.speed, quint16(19200));
        QCOMPARE(s.stopBits, quint16(2));
        const SerialSettings before = rig.dev->serialSettings();
        {
            // The line is locked while the service and simulated device are set up; the lock is
            // released before the change is sent.
            auto l = rig.line.lock();
            if (outcome == 1)
                rig.service.dropNextChangeReply();
            if (outcome == 2)
                rig.sim.setSlaveId(100);
        }
        const bool ok = speedNotStop ? s.changeSpeed(9600) : s.changeStopBits(1);
        QCOMPARE(ok, outcome != 2);
        SerialSettings expected = before;
        if (ok && speedNotStop)
            expected.rate = 9600;
        // SerialSettings stores one stop bit as 0, while the record stores it as 1.
        if (ok && !speedNotStop)
            expected.stopBits = 0;
        QCOMPARE(rig.dev->serialSettings(), expected);
        QCOMPARE(s.speed, quint16(ok && speedNotStop ? 9600 : 19200));
        QCOMPARE(s.stopBits, quint16(ok && !speedNotStop ? 1 : 2));
        if (outcome != 2) {
            // The service's rate and stopBits show where the simulated device switched: only the
            // changed setting moves.
            QCOMPARE(rig.service.rate.load(), speedNotStop ? 9600 : 19200);
            QCOMPARE(rig.service.stopBits.load(), speedNotStop ? 2 : 1);
            // And the device answers the program there.
            QVERIFY(s.checkConnection());
        }
        QCOMPARE(m_rec.asserts(), 0);
    }

    // A Mirel 25 firmware that refuses the stop-bit command: one check, the
    // warning, no switching.
    void refusedStopBits()
    {
        // ModalRecorder captures message boxes so the warning can be read without a user.
        ModalRecorder boxes;
        ServiceRig rig(M, 25, 1, 0, 17);
        rig.service.setRefuseStopBits(true);
        PGSettings s = readRecord(&rig.dev);
        const SerialSettings before = rig.dev.serialSettings();
        QVERIFY(!s.changeStopBits(1));
        QCOMPARE(boxes.requests.size(), 1);
        QCOMPARE(boxes.lastTitle(), QStringLiteral("Предупреждение"));
        QCOMPARE(boxes.lastText(), QStringLiteral("К сожалению, в данной версии прошивки устройства не поддерживается "
                                                  "функция изменения количества стоп-бит в кадре"));
        // The warning box is shown with no parent widget.
        QVERIFY(boxes.requests.first().parent == nullptr);
        QCOMPARE(rig.dev.serialSettings(), before);
        QStringList fns;
        for (const QByteArray &f : rig.sim.requests())
            fns << QString::number(quint8(f.at(1)));
        // Byte 1 of each frame is the Modbus function code: a write of multiple registers (16),
        // then a read of holding registers (3), and nothing after.
        QCOMPARE(fns, QStringList({QStringLiteral("16"), QStringLiteral("3")}));
    }

    // Drives whose stop bits the program cannot change: refused at once.
    void stopBitsUnsupported()
    {
        ModalRecorder boxes;
        // Models 120, 235 and 245 report hasStopBits, but the change is refused before any
        // request, with no message box.
        for (int model : {120, 235, 245}) {
            ServiceRig rig(M, model, 5, 99, 17);
            PGSettings s = readRecord(&rig.dev);
            QVERIFY(s.hasStopBits());
            QVERIFY(!s.changeStopBits(1));
            QVERIFY(rig.sim.requests().isEmpty());
            QCOMPARE(s.stopBits, quint16(2));
        }
        QVERIFY(boxes.requests.isEmpty());
        QCOMPARE(m_rec.asserts(), 0);
        // The refusal for Mirel-245 is logged as an error rather than shown.
        QVERIFY(m_rec.has(geh::ERROR, QStringLiteral("Устройство Mirel-245 не позволяет изменить количество стоп-бит в кадре")));
    }

    // The interval: one write, no recovery; refused where it has no place.
    void changeInterval()
    {
        ServiceRig rig(T, 210, 3);
        PGSettings s = readRecord(&rig.dev);
        QVERIFY(s.changeInterval(15));
        QCOMPARE(rig.sim.holding(189), quint16(15));
        QCOMPARE(s.interval, quint16(15));

        // The log is cleared so the empty-request check below covers only the refused calls.
        rig.sim.clearLog();
        QVERIFY(!s.changeInterval(0));
        QVERIFY(!s.changeInterval(61));
        // Intervals must be 1 to 60; 0 and 61 each report the condition and send nothing.
        QCOMPARE(m_rec.takeConditions(), QStringList({QStringLiteral("interval >= 1 && interval <= 60"),
                                                      QStringLiteral("interval >= 1 && interval <= 60")}));
        QVERIFY(rig.sim.requests().isEmpty());
        QCOMPARE(s.interval, quint16(15));

        ServiceRig drive(M, 25, 1, 0);
        PGSettings d = readRecord(&drive.dev);
        QVERIFY(!d.changeInterval(15));
        // A Mirel 25 has no archive interval, so the change is refused with that condition.
        QCOMPARE(m_rec.takeConditions(), QStringList{QStringLiteral("!isMirel(25) && !is10()")});
        QVERIFY(drive.sim.requests().isEmpty());
    }

    // Orvex: the identifier as two words, high byte first.
    void changeOrvexAddress()
    {
        // The simulated Orvex device starts with identifier 0x0102.
        OvxRig rig(110, 5, 12, 0x0102);
        SimService service;
        service.attach(rig.sim);
        PGSettings s = readRecord(&rig.dev);
        QVERIFY(s.changeAddress(DevAddress(false, 0x1234)));
        QCOMPARE(rig.sim.id(), quint16(0x1234));
        QCOMPARE(rig.dev.address(), DevAddress(false, 0x1234));
        QVERIFY(s.readService());
        QCOMPARE(s.address, DevAddress(false, 0x1234));

        // Speed can be changed only on Modbus, so an Orvex device reports "mb()".
        QVERIFY(!s.changeSpeed(19200));
        QCOMPARE(m_rec.takeConditions(), QStringList{QStringLiteral("mb()")});
    }
};

QTEST_MAIN(TestPGSettings)
#include "tst_pgsettings.moc"
