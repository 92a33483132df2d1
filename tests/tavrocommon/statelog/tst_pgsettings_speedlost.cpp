#include "tavrocommon/device/devinfo.h"
#include "tavrocommon/device/qdevice.h"
#include "tavrocommon/statelog/pgsettings.h"

#include "fixtures/portsetup.h"
#include "fixtures/recordingprinter.h"
#include "fixtures/servicerig.h"

#include <QtTest>

// On a line that really switches: the reply to a speed change is lost; the
// device answers only at the new speed afterwards, and the device object
// ends there.
class TestSpeedLost : public QObject {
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

    void speedLost()
    {
        LineRig rig(supportedSimProfiles().at(3)); // Tavro 210
        QVERIFY(rig.dev->connect(false));
        PGSettings s(rig.dev.get());
        s.reset();
        QVERIFY(s.readService());
        {
            auto l = rig.line.lock();
            rig.service.dropNextChangeReply();
        }
        QVERIFY(s.changeSpeed(9600));
        QCOMPARE(rig.service.rate.load(), 9600);
        QCOMPARE(rig.dev->serialSettings().rate, 9600);
        QCOMPARE(s.speed, quint16(9600));
        QVERIFY(s.checkConnection());
        QCOMPARE(rig.line.lineRate(), 9600);
        QCOMPARE(m_rec.asserts(), 0);
    }
};

QTEST_MAIN(TestSpeedLost)
#include "tst_pgsettings_speedlost.moc"
