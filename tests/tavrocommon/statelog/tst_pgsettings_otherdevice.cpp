/*
 * Checks that an address change fails when the device has gone silent and a different model
 * answers at the target number. A LineRig carries the Tavro 210 simulation, and a second simulated
 * device with its own service is added to the same line. PGSettings works through the rig's
 * device. The test then checks that neither the device object, the settings nor the other device's
 * number moves.
 */
#include "tavrocommon/device/devinfo.h"
#include "tavrocommon/device/qdevice.h"
#include "tavrocommon/statelog/pgsettings.h"

#include "fixtures/portsetup.h"
#include "fixtures/recordingprinter.h"
#include "fixtures/servicerig.h"

#include <QtTest>

class TestOtherDevice : public QObject {
    Q_OBJECT
    PortTestDir m_dir;
    RecordingPrinter m_rec;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.enter());
        m_dir.holdSettings();
        m_dir.holdErrorLog();
    }

    // The device went silent and another device sits at the new address:
    // that one is not taken for it.
    void otherDeviceAtNewAddress()
    {
        LineRig rig(supportedSimProfiles().at(3)); // Tavro 210
        // The second device starts at 18, the very number the change asks for, so the change meets
        // a real answer there.
        MbSimDevice other(18);
        SimService otherService;
        applyProfile(other, supportedSimProfiles().at(2), modbusUnlockWord()); // Tavro 110
        otherService.attach(other, false);
        rig.line.add(&other, &otherService);
        QVERIFY(rig.dev->connect(false));

        PGSettings s(rig.dev.get());
        s.reset();
        QVERIFY(s.readService());
        {
            // The line's lock is held while the simulator's number is moved to 100, where nothing
            // on the line is addressed.
            auto l = rig.line.lock();
            rig.sim.setSlaveId(100); // off the line
        }
        QVERIFY(!s.changeAddress(DevAddress(true, 18)));
        QCOMPARE(rig.dev->address(), DevAddress(true, 17));
        QCOMPARE(s.address, DevAddress(true, 17));
        // The other device keeps 18: the change must not be carried out on it.
        QCOMPARE(int(other.slaveId()), 18);

        QCOMPARE(m_rec.asserts(), 0);
    }
};

QTEST_MAIN(TestOtherDevice)
#include "tst_pgsettings_otherdevice.moc"
