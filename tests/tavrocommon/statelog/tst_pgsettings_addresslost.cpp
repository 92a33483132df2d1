#include "tavrocommon/device/devinfo.h"
#include "tavrocommon/device/qdevice.h"
#include "tavrocommon/statelog/pgsettings.h"

#include "fixtures/portsetup.h"
#include "fixtures/recordingprinter.h"
#include "fixtures/servicerig.h"

#include <QtTest>

// The reply to an address change is lost although the device took it: the
// device is no longer found at the old number (every attempt of the check
// there runs out), found at the new one, and is the same device there.
class TestAddressLost : public QObject {
    Q_OBJECT
    RecordingPrinter m_rec;

private slots:
    void addressLost()
    {
        ServiceRig rig(DevInfo::Tavro, 210, 3, 12, 17);
        PGSettings s(&rig.dev);
        s.reset();
        rig.service.dropNextChangeReply();
        QVERIFY(s.changeAddress(DevAddress(true, 42)));
        QCOMPARE(int(rig.sim.slaveId()), 42);
        QCOMPARE(rig.dev.address(), DevAddress(true, 42));
        QCOMPARE(s.address, DevAddress(true, 42));
        QCOMPARE(m_rec.asserts(), 0);
    }
};

QTEST_MAIN(TestAddressLost)
#include "tst_pgsettings_addresslost.moc"
