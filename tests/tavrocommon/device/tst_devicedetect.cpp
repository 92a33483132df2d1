// Detecting protocol, speed and address of a device on a real serial line (a
// pty) to the simulated devices. The failed attempts wait out the query
// engine's time-outs, so this runs apart from the identification tests.

#include "fixtures/modalrecorder.h"
#include "fixtures/portsetup.h"
#include "fixtures/recordingprinter.h"
#include "fixtures/simprofiles.h"

#include "tavrocommon/device/qdevice.h"

#include <QtTest>

namespace {

const QString NoConnection = QStringLiteral("Не удалось соединиться с устройством");

int countText(const RecordingPrinter &rec, const QString &text)
{
    return rec.texts().count(text);
}

} // namespace

class TestDeviceDetect : public QObject {
    Q_OBJECT

    PortTestDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.enter());
        m_dir.holdSettings();
        m_dir.holdErrorLog();
    }

    // Protocol 0: Orvex at 9600 with identifier 1 first, then Modbus at 19200
    // with the universal number, whose answer tells the real number.
    void detectsModbus()
    {
        RecordingPrinter rec;
        ModalRecorder boxes;
        SimDeviceLine line;
        line.speakModbus(supportedSimProfiles().at(2)); // Tavro 110
        QScopedPointer<QDevice> d(QDevice::createDevice(ConnectOptions(line.path()), 0, DevAddress()));
        QVERIFY(d->connect(false));
        QCOMPARE(d->protocol(), int(dev::Modbus));
        QCOMPARE(d->serialSettings(), SerialSettings::withRate(19200));
        QCOMPARE(d->address(), DevAddress(true, 17));
        QCOMPARE(d->info(), DevInfo(1, 110, 9, 10, false));
        QVERIFY(line.droppedBytes() > 0); // the Orvex attempt went out at 9600
        QCOMPARE(rec.count(), 0);
        d->disconnect();
    }

    void detectsOrvex()
    {
        RecordingPrinter rec;
        SimDeviceLine line;
        line.speakOrvex(supportedSimProfiles().at(1)); // Tavro 20
        QScopedPointer<QDevice> d(QDevice::createDevice(ConnectOptions(line.path()), 0, DevAddress()));
        QVERIFY(d->connect(false));
        QCOMPARE(d->protocol(), int(dev::Orvex));
        QCOMPARE(d->serialSettings(), SerialSettings::withRate(9600));
        QCOMPARE(d->address(), DevAddress(false, 1));
        QCOMPARE(d->info(), DevInfo(1, 20, 1, 12, false));
        QCOMPARE(line.droppedBytes(), 0);
        QCOMPARE(rec.count(), 0);
        d->disconnect();
    }

    // A silent line: one message, protocol and address back to "not set",
    // the serial settings as they were; a later detection works again.
    void failedDetectionThenSuccess()
    {
        RecordingPrinter rec;
        SimDeviceLine line;
        QScopedPointer<QDevice> d(QDevice::createDevice(ConnectOptions(line.path()), 0, DevAddress()));
        const SerialSettings before(4800, 7, 2, 0);
        d->setSerialSettings(before);
        QVERIFY(!d->connect(false));
        QVERIFY(d->isDisconnected());
        QCOMPARE(d->protocol(), 0);
        QCOMPARE(d->address(), DevAddress(true, 255));
        QCOMPARE(d->serialSettings(), before);
        QCOMPARE(countText(rec, NoConnection), 1);

        line.speakModbus(supportedSimProfiles().at(3));
        QVERIFY(d->connect(false));
        QCOMPARE(d->protocol(), int(dev::Modbus));
        QCOMPARE(d->serialSettings(), SerialSettings::withRate(19200));
        QCOMPARE(d->address(), DevAddress(true, 17));
        QCOMPARE(d->info().model, quint8(210));
        QCOMPARE(countText(rec, NoConnection), 1);
        d->disconnect();
    }
};

QTEST_MAIN(TestDeviceDetect)
#include "tst_devicedetect.moc"
