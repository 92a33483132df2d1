// Connecting devices on a real serial line (a pty) to the simulated devices:
// identification of every supported model over both protocols, the drive
// heuristic and the firmware warnings.

#include "fixtures/modalrecorder.h"
#include "fixtures/portsetup.h"
#include "fixtures/recordingprinter.h"
#include "fixtures/simprofiles.h"
#include "fixtures/tempsettings.h"

#include "tavrocommon/device/qdevice.h"
#include "tavrocommon/query/unlockword.h"

#include <QtTest>

Q_DECLARE_METATYPE(DevInfo)

namespace {

QDevice *knownModbusDevice(const SimDeviceLine &line)
{
    QDevice *d = QDevice::createDevice(ConnectOptions(line.path()), dev::Modbus, DevAddress(true, 17));
    d->setName(QStringLiteral("тест"));
    d->setSerialSettings(SerialSettings::withRate(19200));
    return d;
}

} // namespace

class TestDeviceIdentify : public QObject {
    Q_OBJECT

    PortTestDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.enter());
        m_dir.holdSettings();
        m_dir.holdErrorLog();
    }




    // Every supported model as the Modbus simulator reports it, connected
    // interactively: the highest supported firmware brings no warning.
    void identifiesModbusModels_data()
    {
        QTest::addColumn<int>("row");
        const QList<SimProfile> profiles = supportedSimProfiles();
        for (int i = 0; i < profiles.size(); ++i)
            QTest::newRow(qPrintable(profiles.at(i).label())) << i;
    }
    void identifiesModbusModels()
    {
        QFETCH(int, row);
        const SimProfile p = supportedSimProfiles().at(row);
        RecordingPrinter rec;
        ModalRecorder boxes;
        SimDeviceLine line;
        line.speakModbus(p);
        QScopedPointer<QDevice> d(knownModbusDevice(line));
        QVERIFY(d->connect(true));
        QCOMPARE(d->info(), DevInfo(p.family, p.model, p.firmware, p.expectedProgram, p.battery));
        QVERIFY(boxes.requests.isEmpty());
        QCOMPARE(rec.count(), 0);
        d->disconnect();
    }

    // What the device reports, which identification follows and which
    // warning boxes appear.
    void firmwareAndWarnings_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("firmware");
        QTest::addColumn<bool>("v4AsV5");
        QTest::addColumn<DevInfo>("expected");
        QTest::addColumn<QStringList>("boxes");
        const QString outdated = QStringLiteral("УСТАРЕВШАЯ");
        const QString newer = QStringLiteral("НОВАЯ");
        QTest::newRow("210 v1 outdated") << 210 << 1 << false << DevInfo(1, 210, 1, 12, false) << QStringList{outdated};
        QTest::newRow("210 v11 newer") << 210 << 11 << false << DevInfo(1, 210, 11, 12, false) << QStringList{newer};
        QTest::newRow("210 v232 is v5") << 210 << 232 << false << DevInfo(1, 210, 5, 12, false) << QStringList();
        QTest::newRow("210 v4 kept") << 210 << 4 << false << DevInfo(1, 210, 4, 12, false) << QStringList();
        QTest::newRow("210 v4 as v5") << 210 << 4 << true << DevInfo(1, 210, 5, 12, false) << QStringList();
        QTest::newRow("245 v13 newer") << 245 << 13 << false << DevInfo(2, 245, 13, 99, false) << QStringList{newer};
        QTest::newRow("125 is 120") << 125 << 3 << false << DevInfo(2, 120, 3, 20, false) << QStringList();
    }
    void firmwareAndWarnings()
    {
        QFETCH(int, model);
        QFETCH(int, firmware);
        QFETCH(bool, v4AsV5);
        QFETCH(DevInfo, expected);
        QFETCH(QStringList, boxes);
        TempSettings::store(QStringLiteral("Advanced/Tavro210v4_as_v5"), v4AsV5);
        RecordingPrinter rec;
        ModalRecorder recorder;
        SimDeviceLine line;
        line.speakModbus(SimProfile{expected.family, model, firmware, expected.program, false, expected.program});
        QScopedPointer<QDevice> d(knownModbusDevice(line));
        QVERIFY(d->connect(true));
        QCOMPARE(d->info(), expected);
        QCOMPARE(recorder.requests.size(), boxes.size());
        for (int i = 0; i < boxes.size(); ++i) {
            QCOMPARE(recorder.requests.at(i).title, QStringLiteral("Предупреждение"));
            QVERIFY2(recorder.requests.at(i).text.contains(boxes.at(i)), qPrintable(recorder.requests.at(i).text));
        }
        d->disconnect();
        TempSettings::store(QStringLiteral("Advanced/Tavro210v4_as_v5"), QVariant());
    }

    // The drive heuristic over the 17 registers of the identification block,
    // both ways; a block that fails it leaves the identification to the
    // model register (a Tavro 210 here).
    void mirel25Heuristic_data()
    {
        QTest::addColumn<QVector<quint16>>("block");
        QTest::addColumn<bool>("mirel25");
        const QVector<quint16> good = mirel25Block();
        QTest::newRow("drive block") << good << true;
        QVector<quint16> b = good;
        b[0] = modbusUnlockWord();
        QTest::newRow("unlock word first") << b << false;
        b = good;
        b[4] = 100;
        QTest::newRow("set temperature 100") << b << false;
        b = good;
        b[5] = 0xFFFF; // -1
        QTest::newRow("negative period") << b << false;
        b = good;
        b[11] = 513;
        QTest::newRow("period 513") << b << false;
        b = good;
        b[7] = 10;
        QTest::newRow("switch 10") << b << false;
        QTest::newRow("all zero") << QVector<quint16>(17, 0) << false;
        b = QVector<quint16>(17, 0);
        b[16] = 5;
        QTest::newRow("only word 16 set") << b << false;
    }
    void mirel25Heuristic()
    {
        QFETCH(QVector<quint16>, block);
        QFETCH(bool, mirel25);
        RecordingPrinter rec;
        ModalRecorder boxes;
        SimDeviceLine line;
        line.speakModbus(supportedSimProfiles().at(3)); // Tavro 210 v10, program 12
        {
            auto l = line.lock();
            line.modbus().setHoldingRange(0, block);
        }
        QScopedPointer<QDevice> d(knownModbusDevice(line));
        QVERIFY(d->connect(false));
        const DevInfo expected = mirel25 ? DevInfo(2, 25, 1, 99, false) : DevInfo(1, 210, 10, 12, false);
        QCOMPARE(d->info(), expected);
        // The drive has no model register: only the block was read.
        bool modelRead = false;
        auto l = line.lock();
        for (const QByteArray &f : line.modbus().requests())
            modelRead = modelRead || (quint8(f.at(1)) == 3 && ((quint8(f.at(2)) << 8) | quint8(f.at(3))) != 0);
        l.unlock();
        QCOMPARE(modelRead, !mirel25);
        d->disconnect();
    }

    // Orvex controllers: models 10 and 20 do not report their model and are
    // told apart by their values; a Tavro 210 reports it.
    void identifiesOrvexModels_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("firmware");
        QTest::addColumn<DevInfo>("expected");
        QTest::newRow("10 v2") << 10 << 2 << DevInfo(1, 10, 2, 14, false);
        QTest::newRow("10 v1") << 10 << 1 << DevInfo(1, 10, 1, 14, false);
        QTest::newRow("20") << 20 << 1 << DevInfo(1, 20, 1, 14, false);
        // The firmware is not reported over Orvex.
        QTest::newRow("210 reported") << 210 << 10 << DevInfo(1, 210, 0, 14, false);
    }
    void identifiesOrvexModels()
    {
        QFETCH(int, model);
        QFETCH(int, firmware);
        QFETCH(DevInfo, expected);
        RecordingPrinter rec;
        ModalRecorder boxes;
        SimDeviceLine line;
        line.speakOrvex(SimProfile{1, model, firmware, 14, false, 14});
        QScopedPointer<QDevice> d(QDevice::createDevice(ConnectOptions(line.path()), dev::Orvex, DevAddress(false, 1)));
        d->setSerialSettings(SerialSettings::withRate(9600));
        QVERIFY(d->connect(false));
        QCOMPARE(d->info(), expected);
        d->disconnect();
    }

    // What an earlier connection identified does not stick to the entry when
    // another device answers on its line.
    void identificationIsReadAfresh()
    {
        RecordingPrinter rec;
        ModalRecorder boxes;
        SimDeviceLine line;
        line.speakModbus(supportedSimProfiles().at(4)); // Mirel 25
        QScopedPointer<QDevice> d(knownModbusDevice(line));
        QVERIFY(d->connect(false));
        // The drive reports no program; it runs its one program, so its pages
        // are offered rather than the "no program" stub.
        QCOMPARE(d->info(), DevInfo(2, 25, 1, 99, false));
        QVERIFY(d->hasProgram());
        d->disconnect();

        line.speakModbus(supportedSimProfiles().at(3)); // a Tavro 210 in its place
        QVERIFY(d->connect(false));
        QCOMPARE(d->info(), DevInfo(1, 210, 10, 12, false));
        d->disconnect();
    }

    // A failed identification with a set protocol: reported in an
    // interactive connection, the line given back.
    void identificationFails()
    {
        RecordingPrinter rec;
        ModalRecorder boxes;
        SimDeviceLine line; // silent
        QScopedPointer<QDevice> d(knownModbusDevice(line));
        d->setName(QStringLiteral("котельная"));
        QVERIFY(!d->connect(true));
        QVERIFY(d->isDisconnected());
        QCOMPARE(d->protocol(), int(dev::Modbus));
        QCOMPARE(d->address(), DevAddress(true, 17));
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("Не удалось прочесть информацию об устройстве \"котельная\"")});
        QVERIFY(!d->portLog());
    }
};

QTEST_MAIN(TestDeviceIdentify)
#include "tst_deviceidentify.moc"
