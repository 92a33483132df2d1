#include "tavrocommon/device/devinfo.h"
#include "tavrocommon/device/qdevice.h"
#include "tavrocommon/statelog/pgsettings.h"

#include "fixtures/portsetup.h"
#include "fixtures/recordingprinter.h"
#include "fixtures/servicerig.h"

#include <QtTest>

// A device that answers at neither the old nor the new address: the change
// fails and the device object keeps its address.
class TestGone : public QObject {
    Q_OBJECT
    RecordingPrinter m_rec;

private slots:
    void deviceGone()
    {
        ServiceRig rig(DevInfo::Tavro, 210, 3, 12, 17);
        PGSettings s(&rig.dev);
        s.reset();
        const PGSettings before = s;
        rig.sim.setSlaveId(99);
        QVERIFY(!s.changeAddress(DevAddress(true, 42)));
        QCOMPARE(rig.dev.address(), DevAddress(true, 17));
        QVERIFY(s == before);
        QCOMPARE(m_rec.asserts(), 0);
    }
};

QTEST_MAIN(TestGone)
#include "tst_pgsettings_gone.moc"
