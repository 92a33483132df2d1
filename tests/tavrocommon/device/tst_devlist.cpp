// The device list file: round trip of every kind of device, lists written
// by hand in each stored version, a list of a newer program, a broken list
// and an interrupted save.

#include "fixtures/portsetup.h"
#include "fixtures/recordingprinter.h"

#include "tavrocommon/device/devlistprovider.h"
#include "tavrocommon/device/qdevice.h"

#include <QtTest>

#include <csignal>
#include <sys/resource.h>

namespace {

// Returns an empty array when the file cannot be opened, so a missing file compares as empty bytes
// and does not stop the test here.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the parent directory first, so a list or a connection file can be written into a folder
// nothing has made yet. A failed check only returns from this helper: it is recorded as a failure,
// but the calling test goes on.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), qint64(bytes.size()));
}

// One record as the format describes it, field by field, through a plain
// data stream of the stored stream version.
struct HandRecord {
    bool demo = false;
    QString name;
    // Four ints written as they stand. The demo record keeps -1 in each place, which reads back as
    // the default serial settings.
    qint32 serial[4] = {-1, -1, -1, -1};
    QString port;
    QString connectionFile;
    QString phone;
    qint32 lineSerial[4] = {-1, -1, -1, -1};
    qint32 protocol = 0;
    bool isMb = true;
    qint16 number = 255;
    qint32 reserved = 0;
    // Written as a length-prefixed byte array, and only from version 1 on.
    QByteArray uuid;
    qint32 family = 0;
    qint8 model = 0;
    qint8 firmware = 0;
    qint32 program = 0;
    qint32 battery = 0;

    // Writes the fields in the order of the format. The version decides where a record ends, so
    // every record of a list has to be written with the list's own version.
    void write(QDataStream &s, int version) const
    {
        s << demo << name;
        for (qint32 v : serial)
            s << v;
        s << port << connectionFile << phone;
        for (qint32 v : lineSerial)
            s << v;
        s << protocol << isMb << number;
        // Version 0 stops after the address with a true and the reserved word. It has no uuid and
        // no identification, so its devices come back with an empty DevInfo and a null uuid.
        if (version == 0) {
            s << true << reserved;
            return;
        }
        // Version 1 adds the uuid and the identification; version 2 adds the battery word after
        // them.
        s << reserved << uuid << family << model << firmware << program;
        if (version >= 2)
            s << battery;
    }
};

// The header is two big-endian qint32: version, then record count. Qt_5_5 fixes the stream format,
// so the bytes equal what the reader expects. Version 2 with no records is 00000002 00000000.
QByteArray handList(int version, const QList<HandRecord> &records)
{
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    s.setVersion(QDataStream::Qt_5_5);
    s << qint32(version) << qint32(records.size());
    for (const HandRecord &r : records)
        r.write(s, version);
    return bytes;
}

QList<HandRecord> handRecords()
{
    HandRecord demo;
    demo.demo = true;
    demo.name = QStringLiteral("Демо 210");
    demo.uuid = "{0b0e8f3c-7d1a-4c2e-9f00-112233445566}";
    demo.family = 1;
    // qint8(210) stores -46 (210 − 256). readsEveryVersion expects model 210 back, so the reader
    // takes the byte as unsigned; 245 is stored as -11 the same way.
    demo.model = qint8(210);
    demo.firmware = 10;
    demo.program = 12;
    HandRecord serial;
    serial.name = QStringLiteral("Котельная");
    serial.serial[0] = 19200;
    serial.serial[1] = 8;
    serial.serial[2] = 0;
    serial.serial[3] = 2;
    serial.port = QStringLiteral("/dev/ttyS4");
    serial.protocol = 2;
    serial.number = 17;
    serial.reserved = 77;
    serial.uuid = "{aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee}";
    serial.family = 2;
    serial.model = qint8(245);
    serial.firmware = 12;
    serial.program = 99;
    // Read only from version 2, where it comes back as a battery flag of true.
    serial.battery = 1;
    return {demo, serial};
}

// Deletes the devices the list owns and empties it, so the same list can be restored into again.
void clearList(QList<QDevice *> &devices)
{
    qDeleteAll(devices);
    devices.clear();
}

// Compares everything the list stores, the line field by field.
void compareDevices(QDevice *a, QDevice *b)
{
    QCOMPARE(a->isDemo(), b->isDemo());
    QCOMPARE(a->name(), b->name());
    QCOMPARE(a->serialSettings(), b->serialSettings());
    const ConnectOptions oa = a->connectOptions(), ob = b->connectOptions();
    QCOMPARE(oa.comPortName, ob.comPortName);
    QCOMPARE(oa.line.type, ob.line.type);
    QCOMPARE(oa.line.name, ob.line.name);
    QCOMPARE(oa.line.number, ob.line.number);
    QCOMPARE(oa.line.hostAddress, ob.line.hostAddress);
    QCOMPARE(oa.line.tcpPort, ob.line.tcpPort);
    QCOMPARE(oa.line.serial, ob.line.serial);
    QCOMPARE(a->protocol(), b->protocol());
    QCOMPARE(a->address(), b->address());
    QCOMPARE(a->reserved(), b->reserved());
    QCOMPARE(a->storedUuid(), b->storedUuid());
    QCOMPARE(a->info(), b->info());
}

} // namespace

// Lets DevInfo serve as a data column in readsEveryVersion_data.
Q_DECLARE_METATYPE(DevInfo)

class TestDevList : public QObject {
    Q_OBJECT

    PortTestDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.enter());
        m_dir.holdSettings();
        m_dir.holdErrorLog();
    }
    void init()
    {
        // Removing the state directory deletes the list and whatever an earlier test left next to
        // it, so each test starts without a list file.
        QDir(QStringLiteral("state")).removeRecursively();
        QList<QDevice *> none;
        restoreDeviceList(none); // forget what an earlier restore left behind
    }

    // A missing list is no error: restore succeeds with no devices and no message.
    void noFile()
    {
        RecordingPrinter rec;
        QList<QDevice *> devices;
        QVERIFY(restoreDeviceList(devices));
        QVERIFY(devices.isEmpty());
        QVERIFY(saveDeviceList(devices));
        // An empty list is just the header: version 2, zero records.
        QCOMPARE(fileBytes(deviceListFileName()), QByteArray::fromHex("0000000200000000"));
        QCOMPARE(rec.count(), 0);
    }

    // Demo, direct serial, modem and TCP devices come back as they were; a
    // connected device stores what it detected.
    void roundTrip()
    {
        RecordingPrinter rec;
        // Both lines are saved as connection files first. loadAll then returns them with their
        // file paths, which the devices refer to and which are removed at the end.
        CommSettings modem;
        modem.type = CommSettings::Csd;
        modem.name = QStringLiteral("Дача");
        modem.number = QStringLiteral("+70001112233");
        modem.initStr = QStringLiteral("ATZ");
        modem.serial = SerialSettings(38400, 8, 0, 0);
        QVERIFY(modem.save(QString()));
        CommSettings tcp;
        tcp.type = CommSettings::Tcp;
        tcp.name = QStringLiteral("Шлюз");
        tcp.hostAddress = QStringLiteral("10.0.0.7");
        tcp.tcpPort = 4001;
        QVERIFY(tcp.save(QString()));
        const QList<CommSettings> lines = CommSettings::loadAll();
        QCOMPARE(lines.size(), 2);

        QList<QDevice *> devices;
        devices << QDevice::createDemoDevice(DevInfo(1, 20, 1, 12, false));
        devices << QDevice::createDevice(ConnectOptions(QStringLiteral("/dev/ttyUSB1")), 2, DevAddress(true, 17));
        devices.last()->setSerialSettings(SerialSettings::withRate(19200));
        devices.last()->setDetectedInfo(DevInfo(2, 245, 12, 99, true));
        for (const CommSettings &line : lines) {
            // The TCP line gets an empty port name and the modem line /dev/ttyS0, so both forms of
            // ConnectOptions go through the file.
            ConnectOptions o(line.type == CommSettings::Tcp ? QString() : QStringLiteral("/dev/ttyS0"));
            o.line = line;
            devices << QDevice::createDevice(o, 1, DevAddress(false, 0x0102));
        }
        for (int i = 0; i < devices.size(); ++i)
            devices.at(i)->setName(QStringLiteral("Устройство %1").arg(i));
        QVERIFY(saveDeviceList(devices));

        QList<QDevice *> back;
        QVERIFY(restoreDeviceList(back));
        // Order and count are kept: device i read back is compared with device i saved.
        QCOMPARE(back.size(), devices.size());
        for (int i = 0; i < back.size(); ++i)
            compareDevices(back.at(i), devices.at(i));
        // The detected identification is the configured one after a restart.
        QCOMPARE(back.at(1)->configuredInfo(), DevInfo(2, 245, 12, 99, true));
        QVERIFY(back.at(1)->detectedInfo().isNull());
        QCOMPARE(rec.count(), 0);

        // Writing the list read back gives the same bytes.
        const QByteArray first = fileBytes(deviceListFileName());
        QVERIFY(saveDeviceList(back));
        QCOMPARE(fileBytes(deviceListFileName()), first);
        clearList(devices);
        clearList(back);
        // Removes the two connection files, so the lines created here are not found by later
        // tests.
        QVERIFY(QFile::remove(lines.at(0).filePath));
        QVERIFY(QFile::remove(lines.at(1).filePath));
    }

    // Lists written by hand in each stored version.
    void readsEveryVersion_data()
    {
        // Version 0 has no identification or uuid. Version 1 has identification but no battery
        // word, so the flag is false. Version 2 has all of it.
        QTest::addColumn<int>("version");
        QTest::addColumn<DevInfo>("serialInfo");
        QTest::addColumn<bool>("hasUuid");
        QTest::newRow("0") << 0 << DevInfo() << false;
        QTest::newRow("1") << 1 << DevInfo(2, 245, 12, 99, false) << true;
        QTest::newRow("2") << 2 << DevInfo(2, 245, 12, 99, true) << true;
    }
    void readsEveryVersion()
    {
        QFETCH(int, version);
        QFETCH(DevInfo, serialInfo);
        QFETCH(bool, hasUuid);
        RecordingPrinter rec;
        writeBytes(deviceListFileName(), handList(version, handRecords()));
        QList<QDevice *> devices;
        QVERIFY(restoreDeviceList(devices));
        QCOMPARE(devices.size(), 2);
        QCOMPARE(rec.count(), 0);

        QDevice *demo = devices.at(0);
        QVERIFY(demo->isDemo());
        QCOMPARE(demo->name(), QStringLiteral("Демо 210"));
        QCOMPARE(demo->serialSettings(), SerialSettings::defaults()); // stored as not set
        // The demo's identification exists only from version 1.
        QCOMPARE(demo->info(), version == 0 ? DevInfo() : DevInfo(1, 210, 10, 12, false));

        QDevice *serial = devices.at(1);
        QVERIFY(!serial->isDemo());
        QCOMPARE(serial->name(), QStringLiteral("Котельная"));
        QCOMPARE(serial->serialSettings(), SerialSettings(19200, 8, 0, 2));
        QCOMPARE(serial->connectOptions().comPortName, QStringLiteral("/dev/ttyS4"));
        QCOMPARE(serial->connectOptions().line.type, qint32(CommSettings::None));
        QCOMPARE(serial->protocol(), 2);
        QCOMPARE(serial->address(), DevAddress(true, 17));
        QCOMPARE(serial->reserved(), 77);
        QCOMPARE(serial->info(), serialInfo);
        // Only the version 0 list lacks a stored uuid.
        QCOMPARE(serial->storedUuid().isNull(), !hasUuid);
        if (hasUuid)
            QCOMPARE(serial->storedUuid(), QUuid(QByteArray("{aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee}")));

        // Saved again, the list is of version 2 and every device has a uuid.
        QVERIFY(saveDeviceList(devices));
        QCOMPARE(fileBytes(deviceListFileName()).left(4), QByteArray::fromHex("00000002"));
        QVERIFY(!serial->storedUuid().isNull());
        clearList(devices);
    }

    // A list of a newer program is neither read nor overwritten; an empty
    // one may be.
    void newerVersion()
    {
        RecordingPrinter rec;
        QByteArray bytes = handList(2, handRecords());
        // Byte 3 is the low byte of the big-endian version word, so version 2 becomes 3, while the
        // records stay as version 2 wrote them.
        bytes[3] = 3;
        writeBytes(deviceListFileName(), bytes);
        QList<QDevice *> devices;
        // Refused as a whole: false, no devices, and one message that contains the absolute path
        // of the list.
        QVERIFY(!restoreDeviceList(devices));
        QVERIFY(devices.isEmpty());
        QCOMPARE(rec.count(), 1);
        QVERIFY(rec.last().text.startsWith(QStringLiteral("Не удалось восстановить список устройств\n\nCписок")));
        QVERIFY(rec.last().text.contains(QFileInfo(deviceListFileName()).absoluteFilePath()));

        devices << QDevice::createDemoDevice(DevInfo(1, 20, 1, 12, false));
        // After that refusal saving is barred: checkIfCanSave is false, and the save fails with no
        // further message and leaves the file as it was.
        QVERIFY(!checkIfCanSave());
        QVERIFY(!saveDeviceList(devices));
        QCOMPARE(fileBytes(deviceListFileName()), bytes);
        QCOMPARE(rec.count(), 1); // refused silently

        bytes = QByteArray::fromHex("FFFFFFFF00000001") + bytes.mid(8); // negative: newer as well
        writeBytes(deviceListFileName(), bytes);
        QVERIFY(!saveDeviceList(devices));
        QCOMPARE(fileBytes(deviceListFileName()), bytes);

        // A newer header with zero records holds nothing to lose, so it is overwritten: version 2
        // with the one demo device.
        writeBytes(deviceListFileName(), QByteArray::fromHex("0000000300000000"));
        QVERIFY(saveDeviceList(devices));
        QCOMPARE(fileBytes(deviceListFileName()).left(8), QByteArray::fromHex("0000000200000001"));
        clearList(devices);
    }

    // A list cut off in its third record: two devices, the format message,
    // and the file kept as the backup before it is first overwritten.
    void brokenListIsBackedUp()
    {
        RecordingPrinter rec;
        QList<QDevice *> devices;
        // Three serial devices on /dev/ttyS0 to /dev/ttyS2, with addresses 10 to 12.
        for (int i = 0; i < 3; ++i) {
            devices << QDevice::createDevice(ConnectOptions(QStringLiteral("/dev/ttyS%1").arg(i)), 2,
                                             DevAddress(true, quint16(10 + i)));
            devices.last()->setName(QStringLiteral("№%1").arg(i));
        }
        QVERIFY(saveDeviceList(devices));
        clearList(devices);
        QByteArray broken = fileBytes(deviceListFileName());
        // Dropping the last 10 bytes cuts into the third and last record, so the first two still
        // read in full.
        broken.chop(10);
        writeBytes(deviceListFileName(), broken);

        // Restore returns false, yet keeps the two devices it read and marks the restore as
        // incomplete.
        QVERIFY(!restoreDeviceList(devices));
        QCOMPARE(devices.size(), 2);
        QCOMPARE(devices.at(1)->name(), QStringLiteral("№1"));
        QCOMPARE(rec.count(), 1);
        QVERIFY(rec.last().text.startsWith(QStringLiteral("Не удается восстановить список устройств: неверный формат файла")));
        QVERIFY(deviceListRestoreIncomplete());

        // The first save after an incomplete restore keeps the broken file as the backup and
        // clears the mark; the second save leaves that backup alone.
        QVERIFY(saveDeviceList(devices));
        QCOMPARE(fileBytes(deviceListBackupName()), broken);
        QVERIFY(!deviceListRestoreIncomplete());
        QVERIFY(saveDeviceList(devices));
        QCOMPARE(fileBytes(deviceListBackupName()), broken);

        // A later incomplete restore never replaces the backup there is.
        clearList(devices);
        // 30 bytes: 8 of header, 1 for the demo flag and 4 + 16 for the UTF-16 name "Демо 210"
        // make 29, so the cut falls inside the demo's first serial word.
        writeBytes(deviceListFileName(), handList(2, handRecords()).left(30));
        QVERIFY(!restoreDeviceList(devices));
        QVERIFY(saveDeviceList(devices));
        QCOMPARE(fileBytes(deviceListBackupName()), broken);
        clearList(devices);
    }

    // A device without its line is dropped with a message; the list that
    // held it is kept as the backup.
    void unconfiguredDeviceDropped()
    {
        RecordingPrinter rec;
        QList<HandRecord> records = handRecords();
        // With no port and a connection file that is not there, the device has no line: it is
        // dropped, yet the restore still returns true.
        records[1].port.clear();
        records[1].connectionFile = QStringLiteral("connect9.mdm"); // deleted meanwhile
        const QByteArray bytes = handList(2, records);
        writeBytes(deviceListFileName(), bytes);
        QList<QDevice *> devices;
        QVERIFY(restoreDeviceList(devices));
        QCOMPARE(devices.size(), 1);
        // Two messages: first the connection file that could not be loaded, then the device that
        // lost its connection.
        QCOMPARE(rec.count(), 2);
        QVERIFY(rec.texts().at(0).startsWith(QStringLiteral("Не удалось загрузить соединение из файла")));
        QCOMPARE(rec.texts().at(1),
                 QStringLiteral("Не удалось восстановить параметры соединения с устройством \"Котельная\""));
        QVERIFY(saveDeviceList(devices));
        // The backup is the list as it was on disk, with the dropped device still in it.
        QCOMPARE(fileBytes(deviceListBackupName()), bytes);
        clearList(devices);
    }

    // The details of a broken list count the records read, also those of
    // devices that were dropped on the way.
    void brokenRecordCountsEveryRecord()
    {
        RecordingPrinter rec;
        QList<HandRecord> records = handRecords();
        HandRecord lost = records.at(1);
        // A copy of the serial record with neither port nor file is put first and is dropped; the
        // cut then falls in the serial record, now third.
        lost.port.clear(); // no line at all: dropped
        records.prepend(lost);
        QByteArray bytes = handList(2, records);
        bytes.chop(10);
        writeBytes(deviceListFileName(), bytes);
        QList<QDevice *> devices;
        QVERIFY(!restoreDeviceList(devices));
        // Only the demo survives: the first record is dropped and the third is cut off.
        QCOMPARE(devices.size(), 1);
        QCOMPARE(rec.last().details, QStringLiteral("Запись 3 из 3 прочитана не полностью"));
        clearList(devices);
    }

    // Connection files as an engineer meets them cost no device: a TCP port
    // written by hand beyond 16 bits is kept in 16 bits and logged, and a
    // file missing for a while keeps its name in the list, so that the
    // device finds its line again once the file is back.
    void devicesKeepTheirConnectionFiles()
    {
        RecordingPrinter rec;
        const QString dir = CommSettings::connectionsDir();
        writeBytes(dir + "odd.mdm", "[Main]\r\nType=2\r\nName=Gate\r\nHostAddress=127.0.0.1\r\nTcpPort=70000\r\n");
        writeBytes(dir + "modem.mdm", "[Main]\r\nType=0\r\nName=Dacha\r\nNumber=5550102\r\n");
        QList<HandRecord> records = handRecords();
        HandRecord net = records.at(1);
        net.name = QStringLiteral("Сеть");
        net.port.clear();
        net.connectionFile = QStringLiteral("odd.mdm");
        net.uuid = "{aaaaaaaa-bbbb-cccc-dddd-000000000001}";
        HandRecord modem = records.at(1);
        modem.name = QStringLiteral("Дача");
        modem.port = QStringLiteral("/dev/ttyS1");
        modem.connectionFile = QStringLiteral("modem.mdm");
        modem.phone = QStringLiteral("5550102");
        modem.uuid = "{aaaaaaaa-bbbb-cccc-dddd-000000000002}";
        records << net << modem;
        writeBytes(deviceListFileName(), handList(2, records));
        // modem.mdm is moved away before the restore, so at start its file is missing while the
        // list still names it.
        QVERIFY(QFile::rename(dir + "modem.mdm", m_dir.filePath("modem.mdm")));

        QList<QDevice *> devices;
        QVERIFY(restoreDeviceList(devices));
        // All four devices stay, and the only message is about modem.mdm.
        QCOMPARE(devices.size(), 4);
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("Не удалось загрузить соединение из файла \"modem.mdm\"")});
        QCOMPARE(devices.at(2)->connectOptions().line.name, QStringLiteral("Gate"));
        // The port keeps 16 bits: 70000 − 65536 = 4464, which also shows in the host:port name.
        QCOMPARE(devices.at(2)->connectOptions().line.tcpPort, quint16(4464));
        QCOMPARE(devices.at(2)->connectOptions().portName(), QStringLiteral("127.0.0.1:4464"));
        QFile log(m_dir.filePath("app.log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray logged = log.readAll();
        QVERIFY(logged.contains(QFile::encodeName(dir + "odd.mdm")));
        QVERIFY(logged.contains("TcpPort=70000"));
        // The device whose file is missing keeps no line (type None), but stays in the list with
        // its file name, which the save below writes back.
        QCOMPARE(devices.at(3)->connectOptions().line.type, qint32(CommSettings::None));
        QVERIFY(saveDeviceList(devices));
        clearList(devices);

        // The file is back: the next start finds it, and every device is there.
        rec.clear();
        // With the file back, the same list restores with no message, and device 3 gets the line
        // from modem.mdm next to its own port.
        QVERIFY(QFile::rename(m_dir.filePath("modem.mdm"), dir + "modem.mdm"));
        QVERIFY(restoreDeviceList(devices));
        QCOMPARE(rec.count(), 0);
        QCOMPARE(devices.size(), 4);
        QCOMPARE(devices.at(2)->connectOptions().line.fileName(false), QStringLiteral("odd.mdm"));
        const ConnectOptions back = devices.at(3)->connectOptions();
        QCOMPARE(back.line.type, qint32(CommSettings::Csd));
        QCOMPARE(back.line.name, QStringLiteral("Dacha"));
        QCOMPARE(back.comPortName, QStringLiteral("/dev/ttyS1"));
        clearList(devices);
        QVERIFY(QFile::remove(dir + "odd.mdm"));
        QVERIFY(QFile::remove(dir + "modem.mdm"));
    }

    // Writing stops half-way (the file-size limit of the process is hit):
    // the old list stays as it was.
    void interruptedSaveKeepsOldList()
    {
        RecordingPrinter rec;
        QList<QDevice *> devices;
        devices << QDevice::createDemoDevice(DevInfo(1, 20, 1, 12, false));
        QVERIFY(saveDeviceList(devices));
        const QByteArray old = fileBytes(deviceListFileName());
        // Forty serial devices make the new list larger than the 200-byte limit set below; the old
        // list holds only the demo.
        for (int i = 0; i < 40; ++i)
            devices << QDevice::createDevice(ConnectOptions(QStringLiteral("/dev/ttyS%1").arg(i)), 2, DevAddress(true, 5));

        rlimit saved;
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit small = saved;
        small.rlim_cur = 200;
        // By default SIGXFSZ ends the process; ignored, the write past the limit just fails with
        // an error.
        auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        const bool ok = saveDeviceList(devices);
        // The limit and the handler come back before any check, because a failing QVERIFY returns
        // and would leave them in place.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);

        QVERIFY(!ok);
        QVERIFY(rec.has(geh::ERROR, QStringLiteral("Ошибка при сохранении файла")));
        QCOMPARE(fileBytes(deviceListFileName()), old);
        // Only the list itself is left in the directory: nothing the failed save wrote remains.
        QCOMPARE(QDir(QStringLiteral("state")).entryList(QDir::Files), QStringList{QStringLiteral("devlist")});
        clearList(devices);
    }
};

QTEST_MAIN(TestDevList)
#include "tst_devlist.moc"
