/*
 * Reads the four Orvex memories of a simulated controller through PGMemDump and compares them with
 * the simulator's images. Memory 0 comes back as 128 bytes and the others as 256. Each byte is
 * also shown as two uppercase hex digits, and positions past an area give empty text. A failed
 * read empties the dump, and a Modbus device is refused before any request. The memory key and
 * name table is checked as well.
 */
#include "tavrocommon/device/pgmemdump.h"
#include "tavrocommon/device/qdevice.h"
#include "tavrocommon/query/ovxmemory.h"

#include "fixtures/recordingprinter.h"
#include "fixtures/simrig.h"
#include "fixtures/simstate.h"

#include <QRandomGenerator>
#include <QtTest>

class TestPGMemDump : public QObject {
    Q_OBJECT
    RecordingPrinter m_rec;

private slots:
    void init() { m_rec.clear(); }

    // All four memories in one query, byte for byte as the controller holds
    // them; high bytes shown as two digits, nothing beyond an area.
    void roundTrip()
    {
        OvxRig rig(110, 5, 12);
        // A fixed seed makes the random memory images the same on every run.
        QRandomGenerator rng(20);
        for (int m = 0; m < 4; ++m) {
            QByteArray image(256, '\0');
            for (int i = 0; i < 256; ++i)
                image[i] = char(rng.bounded(256u));
            rig.sim.setBytes(m, 0, image);
        }
        // These four bytes check the leading zero, the high bit and both extremes of the two-digit
        // text.
        rig.sim.setByte(OvxSimDevice::Mcs, 3, 0x0A);
        rig.sim.setByte(OvxSimDevice::Mcs, 4, 0xFF);
        rig.sim.setByte(OvxSimDevice::Mcs, 5, 0x80);
        rig.sim.setByte(OvxSimDevice::Mcs, 6, 0x00);

        PGMemDump dump;
        QVERIFY(dump.read(&rig.dev));
        const int sizes[4] = {128, 256, 256, 256};
        for (int m = 0; m < 4; ++m) {
            QCOMPARE(dump.size(m), sizes[m]);
            for (int i = 0; i < sizes[m]; ++i) {
                const quint8 b = rig.sim.byte(m, quint8(i));
                QCOMPARE(dump.byteAt(m, i), b);
                QCOMPARE(dump.byteText(m, i), QString::asprintf("%02X", b));
            }
        }
        QCOMPARE(dump.byteText(ovx::Mcs, 3), QStringLiteral("0A"));
        QCOMPARE(dump.byteText(ovx::Mcs, 4), QStringLiteral("FF"));
        QCOMPARE(dump.byteText(ovx::Mcs, 5), QStringLiteral("80"));
        QCOMPARE(dump.byteText(ovx::Mcs, 6), QStringLiteral("00"));
        // Index 128 is past memory 0's 128 bytes: empty text and a zero byte. In Mcs the same
        // index is still inside the area and matches the simulator.
        QCOMPARE(dump.byteText(ovx::Nvl, 128), QString());
        QCOMPARE(dump.byteAt(ovx::Nvl, 128), quint8(0));
        QCOMPARE(dump.byteAt(ovx::Mcs, 128), rig.sim.byte(ovx::Mcs, 128));
        QCOMPARE(dump.byteText(ovx::Emcs, 256), QString());
        QCOMPARE(dump.byteText(7, 0), QString());

        // A failed read leaves nothing of the earlier dump.
        rig.sim.setId(0x0999);
        QVERIFY(!dump.read(&rig.dev));
        for (int m = 0; m < 4; ++m)
            QCOMPARE(dump.size(m), 0);
        QCOMPARE(dump.byteText(ovx::Mcs, 0), QString());
        QCOMPARE(m_rec.asserts(), 0);
    }

    // A Modbus device has no such memories: nothing is asked.
    void modbusDevice()
    {
        SimRig rig(1, 210, 5);
        rig.sim.clearLog();
        PGMemDump dump;
        QVERIFY(!dump.read(&rig.dev));
        // The read stops at the Orvex protocol check, so the simulator log cleared above stays
        // empty.
        QCOMPARE(m_rec.takeConditions(), QStringList{QStringLiteral("d->protocol() == dev::Orvex")});
        QVERIFY(rig.sim.requests().isEmpty());
        QCOMPARE(dump.size(0), 0);
    }

    void memoryTable()
    {
        // The low-address keys do not follow the memory index order: 125, 127, 126, 128.
        const int keys[4] = {125, 127, 126, 128};
        const QStringList names{QStringLiteral("RAM энергонезависимой памяти"), QStringLiteral("RAM микропроцессора"),
                                QStringLiteral("SRAM энергонезависимой памяти"), QStringLiteral("ERAM микропроцессора")};
        for (int m = 0; m < 4; ++m) {
            QCOMPARE(ovx::lowAddressKey(m), keys[m]);
            QCOMPARE(ovx::memName(m), names.at(m));
        }
        // Indexes 4 and -1 are outside the table: they give 0 and empty text, and each raises the
        // condition "0".
        QCOMPARE(ovx::lowAddressKey(4), 0);
        QCOMPARE(ovx::memName(-1), QString());
        QCOMPARE(m_rec.takeConditions(), QStringList({QStringLiteral("0"), QStringLiteral("0")}));
    }
};

QTEST_MAIN(TestPGMemDump)
#include "tst_pgmemdump.moc"
