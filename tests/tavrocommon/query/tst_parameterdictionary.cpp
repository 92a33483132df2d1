/*
 * Checks the Modbus and Orvex parameter dictionaries that AddressMap resolves keys of protocol,
 * id, loop and model against. The tests cover the row and entry counts, register, kind, count,
 * type and default for sample Modbus keys, and memory kind, byte and bit for sample Orvex keys.
 * They also cover the Orvex twin entries, keys that must fail, and the Modbus unlock word taken
 * from the settings. Most tests collect reports in a RecordingPrinter: a lookup that resolves must
 * report nothing, and one that fails must report exactly one error.
 */
#include "fixtures/recordingprinter.h"
#include "guiTools/smartsettings.h"
#include "tavrocommon/query/addressmap.h"
#include "tavrocommon/query/devprotocol.h"
#include "tavrocommon/query/mbaddressentry.h"
#include "tavrocommon/query/modbusparametertable.h"
#include "tavrocommon/query/orvexparametertable.h"
#include "tavrocommon/query/ovxaddressentry.h"
#include "tavrocommon/query/unlockword.h"

#include <QSettings>
#include <QtTest>

class TestParameterDictionary : public QObject {
    Q_OBJECT
private slots:
    void rowAndEntryCounts()
    {
        // The Modbus count matches the comment below: 71 rows per loop plus 92 others gives 163
        // rows.
        QCOMPARE(ModbusParameterTable::rowCount(), 163);
        QCOMPARE(OrvexParameterTable::rowCount(), 140);

        // Modbus: 71 rows per loop (two entries each), 92 for any loop or the
        // second loop only. No row may hide another under the same key.
        const QList<const AddressEntry *> mb = AddressMap::entriesOf(dev::Modbus);
        // 71 rows times two entries plus 92 single entries gives 234 entries.
        QCOMPARE(mb.count(), 234);
        int bits = 0;
        for (const AddressEntry *e : mb)
            bits += e->dataType() == AddressEntry::dtFlag;
        // Exactly 15 entries are flags, which matches ids 110..124, the read-only bits and coils
        // used in the other tests.
        QCOMPARE(bits, 15);

        // Orvex: 225 entries from the rows and 51 twins.
        const QList<const AddressEntry *> ovx = AddressMap::entriesOf(dev::Orvex);
        int twins = 0;
        int model10 = 0;
        for (const AddressEntry *e : ovx) {
            twins += e->key().isDup();
            // These entries are counted only when they are sources for model 10 and lie outside
            // loop 1.
            model10 += e->key().model() == 10 && e->key().isSource() && e->key().loop() != 1;
        }
        QCOMPARE(twins, 51);
        // 51 twins plus 225 ordinary entries gives 276 Orvex entries from 140 rows.
        QCOMPARE(ovx.count() - twins, 225);
        QCOMPARE(model10, 31);
    }

    void modbusLookups_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("loop");
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("reg");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("dataType");
        QTest::addColumn<QVariant>("def");
        QTest::newRow("3 loop 0") << 3 << 0 << 210 << 3 << 4 << 1 << 0 << QVariant(255);
        QTest::newRow("3 loop 1") << 3 << 1 << 210 << 19 << 4 << 1 << 0 << QVariant(255);
        // Rows of any loop resolve with loop 1 as well, and rows without a default give an invalid
        // QVariant.
        QTest::newRow("87 any loop") << 87 << 1 << 10 << 182 << 4 << 1 << 0 << QVariant();
        QTest::newRow("9 loop 1") << 9 << 1 << 110 << 28 << 4 << 1 << 0 << QVariant(0);
        QTest::newRow("99 loop 1") << 99 << 1 << 110 << 207 << 4 << 1 << 0 << QVariant();
        QTest::newRow("25 schedule loop 1") << 25 << 1 << 20 << 106 << 4 << 14 << 1 << QVariant();
        QTest::newRow("37 chart") << 37 << 0 << 20 << 59 << 4 << 1 << 0 << QVariant(-20);
        QTest::newRow("94 interval") << 94 << 0 << 20 << 189 << 4 << 1 << 0 << QVariant(60);
        // Id 97 is looked up with loop -1.
        QTest::newRow("97 address") << 97 << -1 << 245 << 191 << 4 << 1 << 0 << QVariant(239);
        QTest::newRow("102 readings") << 102 << 0 << 20 << 224 << 4 << 6 << 3 << QVariant();
        QTest::newRow("104 loop 1") << 104 << 1 << 20 << 210 << 4 << 6 << 1 << QVariant();
        QTest::newRow("109 archive") << 109 << 0 << 110 << 256 << 4 << 16129 << 1 << QVariant();
        // The rows named as bits have kind 1, the coils have kind 2, and both use a data type
        // other than the register rows.
        QTest::newRow("110 read-only bit") << 110 << 0 << 10 << 0 << 1 << 1 << 2 << QVariant();
        QTest::newRow("118 read-only bit") << 118 << 1 << 10 << 8 << 1 << 1 << 2 << QVariant();
        QTest::newRow("119 coil") << 119 << 0 << 10 << 9 << 2 << 1 << 2 << QVariant();
        QTest::newRow("124 coil") << 124 << 0 << 10 << 14 << 2 << 1 << 2 << QVariant();
        QTest::newRow("162 drive") << 162 << 0 << 25 << 5 << 4 << 1 << 0 << QVariant(32);
        QTest::newRow("215 drive") << 215 << 0 << 245 << 234 << 4 << 1 << 0 << QVariant(0);
    }
    void modbusLookups()
    {
        QFETCH(int, id);
        QFETCH(int, loop);
        QFETCH(int, model);
        QFETCH(int, reg);
        QFETCH(int, kind);
        QFETCH(int, count);
        QFETCH(int, dataType);
        QFETCH(QVariant, def);
        RecordingPrinter rec{RecordingPrinter::TempLog};
        // Every Modbus lookup here must resolve without a single report.
        const MbAddressEntry e = MbAddressEntry::get(AddressKey(dev::Modbus, id, loop, model));
        QCOMPARE(rec.reports().count(), 0);
        QCOMPARE(int(e.reg()), reg);
        QCOMPARE(e.registerKind(), kind);
        QCOMPARE(int(e.count()), count);
        QCOMPARE(e.dataType(), dataType);
        QCOMPARE(e.defaultValue(), def);
        // Flag entries belong to group 11 and all other entries to group 0.
        QCOMPARE(e.group(), dataType == AddressEntry::dtFlag ? 11 : 0);
        // Every row serves any model: another model finds the same entry.
        QCOMPARE(&AddressMap::address(AddressKey(dev::Modbus, id, loop, 120)),
                 &AddressMap::address(AddressKey(dev::Modbus, id, loop, model)));
    }

    void orvexLookups_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("loop");
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("memKind");
        QTest::addColumn<int>("addr");
        QTest::addColumn<int>("bit"); // -1: none
        QTest::addColumn<int>("dataType");
        // Unlike Modbus, an Orvex row can move with the model: id 37 is byte 72 of kind 0 for
        // model 10, but byte 16 of kind 2 for model 20.
        QTest::newRow("37 model 10") << 37 << 0 << 10 << 0 << 72 << -1 << 4;
        QTest::newRow("37 model 20") << 37 << 0 << 20 << 2 << 16 << -1 << 4;
        QTest::newRow("37 loop 1 model 10") << 37 << 1 << 10 << 0 << 111 << -1 << 4;
        QTest::newRow("37 loop 1 model 20") << 37 << 1 << 20 << 2 << 48 << -1 << 4;
        QTest::newRow("3 loop 0") << 3 << 0 << 20 << 1 << 24 << 0 << 2;
        QTest::newRow("3 loop 1") << 3 << 1 << 20 << 1 << 27 << 0 << 2;
        QTest::newRow("60 loop 1") << 60 << 1 << 20 << 2 << 10 << -1 << 5;
        QTest::newRow("87 any") << 87 << 1 << 110 << 0 << 0 << -1 << 5;
        QTest::newRow("9 loop 1") << 9 << 1 << 20 << 1 << 28 << 0 << 2;
        QTest::newRow("70 loop 1") << 70 << 1 << 20 << 1 << 28 << 2 << 2;
        QTest::newRow("102 any") << 102 << 0 << 20 << 3 << 198 << -1 << 1;
        // The same id 102 lands at byte 182 for model 10 instead of byte 198.
        QTest::newRow("102 model 10") << 102 << 0 << 10 << 3 << 182 << -1 << 1;
        QTest::newRow("100 model 20") << 100 << 0 << 20 << 3 << 204 << -1 << 1;
        QTest::newRow("100 loop 1 model 20") << 100 << 1 << 20 << 3 << 206 << -1 << 1;
        // For model 10, id 100 also changes its data type, from 1 to 5.
        QTest::newRow("100 model 10") << 100 << 0 << 10 << 3 << 203 << -1 << 5;
        QTest::newRow("100 loop 1 model 10") << 100 << 1 << 10 << 3 << 204 << -1 << 5;
        QTest::newRow("104 loop 1 model 10") << 104 << 1 << 10 << 2 << 33 << -1 << 1;
        QTest::newRow("65 model 10") << 65 << 0 << 10 << 1 << 26 << 1 << 2;
        QTest::newRow("129 model 10") << 129 << 0 << 10 << 1 << 24 << 7 << 2;
        QTest::newRow("98 network address") << 98 << 0 << 20 << 0 << 126 << -1 << 1;
        QTest::newRow("107 model") << 107 << 0 << 20 << 3 << 254 << -1 << 5;
        QTest::newRow("156 ident byte") << 156 << 0 << 20 << 2 << 107 << -1 << 5;
    }
    void orvexLookups()
    {
        QFETCH(int, id);
        QFETCH(int, loop);
        QFETCH(int, model);
        QFETCH(int, memKind);
        QFETCH(int, addr);
        QFETCH(int, bit);
        QFETCH(int, dataType);
        RecordingPrinter rec{RecordingPrinter::TempLog};
        // For each row the Orvex lookup must resolve silently.
        const OvxAddressEntry e = OvxAddressEntry::get(AddressKey(dev::Orvex, id, loop, model));
        QCOMPARE(rec.reports().count(), 0);
        QCOMPARE(e.memKind(), memKind);
        QCOMPARE(int(e.reg()), addr);
        QCOMPARE(e.dataType(), dataType);
        // A value of -1 stands for an entry without a bit number.
        QCOMPARE(e.hasBitNo() ? e.bitNo() : -1, bit);
        // No Orvex entry carries a default.
        QVERIFY(!e.defaultValue().isValid());
    }

    void orvexTwinsOfDictionaryRows_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("loop");
        QTest::addColumn<int>("memKind");
        QTest::addColumn<int>("addr");
        // The twin of id 3 in loop 0 is byte 85 of kind 0, while its ordinary entry is bit 0 of
        // kind 1 byte 24.
        QTest::newRow("3 loop 0") << 3 << 0 << 0 << 85;
        QTest::newRow("3 loop 1") << 3 << 1 << 0 << 106;
        QTest::newRow("59 loop 1") << 59 << 1 << 0 << 107;
        QTest::newRow("60 loop 1") << 60 << 1 << 3 << 10;
        QTest::newRow("23 loop 0") << 23 << 0 << 3 << 1;
    }
    void orvexTwinsOfDictionaryRows()
    {
        QFETCH(int, id);
        QFETCH(int, loop);
        QFETCH(int, memKind);
        QFETCH(int, addr);
        // The fifth AddressKey argument asks for the twin instead of the ordinary entry.
        const OvxAddressEntry t = OvxAddressEntry::get(AddressKey(dev::Orvex, id, loop, 20, true));
        QVERIFY(t.key().isDup());
        QCOMPARE(t.memKind(), memKind);
        QCOMPARE(int(t.reg()), addr);
    }

    // Variables of the second loop only have no loop-0 entry: a loop-0 bind
    // must fail instead of reaching register 0 (the unlock register) or
    // Orvex byte 0 (the clock seconds).
    void secondLoopOnlyRowsMissInLoop0_data()
    {
        QTest::addColumn<int>("protocol");
        QTest::addColumn<int>("id");
        // There are 21 ids, and each is added once per protocol, so the test has 42 rows.
        const QList<int> ids = {9, 10, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 81, 82, 83, 84, 85, 86, 99};
        for (int id : ids) {
            QTest::newRow(qPrintable(QStringLiteral("modbus %1").arg(id))) << int(dev::Modbus) << id;
            QTest::newRow(qPrintable(QStringLiteral("orvex %1").arg(id))) << int(dev::Orvex) << id;
        }
    }
    void secondLoopOnlyRowsMissInLoop0()
    {
        QFETCH(int, protocol);
        QFETCH(int, id);
        RecordingPrinter rec{RecordingPrinter::TempLog};
        // The loop-0 lookup fails with one error.
        QVERIFY(AddressMap::address(AddressKey(protocol, id, 0, 20)).isInvalid());
        QCOMPARE(rec.errors(), 1);
        // The loop-1 lookup then resolves and adds no further error.
        QVERIFY(!AddressMap::address(AddressKey(protocol, id, 1, 20)).isInvalid());
        QCOMPARE(rec.errors(), 1);
    }

    void idsWithoutRow_data()
    {
        QTest::addColumn<int>("protocol");
        QTest::addColumn<int>("id");
        // These ids have no row in that protocol, whatever the loop.
        QTest::newRow("modbus 80") << int(dev::Modbus) << 80;
        QTest::newRow("modbus 98") << int(dev::Modbus) << 98;
        QTest::newRow("modbus 125") << int(dev::Modbus) << 125;
        QTest::newRow("modbus 184") << int(dev::Modbus) << 184;
        QTest::newRow("orvex 1") << int(dev::Orvex) << 1;
        QTest::newRow("orvex 97") << int(dev::Orvex) << 97;
        QTest::newRow("orvex 109") << int(dev::Orvex) << 109;
        QTest::newRow("orvex 110") << int(dev::Orvex) << 110;
    }
    void idsWithoutRow()
    {
        QFETCH(int, protocol);
        QFETCH(int, id);
        RecordingPrinter rec{RecordingPrinter::TempLog};
        QVERIFY(AddressMap::address(AddressKey(protocol, id, 0, 20)).isInvalid());
        // One failed lookup gives exactly one error, not one per table.
        QCOMPARE(rec.errors(), 1);
    }

    void unlockWordComesFromTheSetting()
    {
        RecordingPrinter rec{RecordingPrinter::TempLog};
        // Settings go to conf.ini in the printer's temporary log directory, and the cached
        // settings are reset so that no earlier value leaks in.
        SmartSettings::setBaseDirForTesting(rec.logDir());
        SmartSettings::setFileName(QStringLiteral("conf.ini"));
        SmartSettings::resetForTesting();
        // The word is reloaded from the now empty settings, so it starts as the factory word.
        reloadModbusUnlockWord();

        // The entry is fetched once. The checks below show that its minimum, maximum and default
        // follow later reloads without a new lookup.
        const MbAddressEntry unlock = MbAddressEntry::get(AddressKey(dev::Modbus, 1, 0, 210));
        QCOMPARE(int(unlock.reg()), 0);
        QCOMPARE(modbusUnlockWord(), defaultModbusUnlockWord());
        QCOMPARE(unlock.defaultValue().toInt(), int(defaultModbusUnlockWord()));

        // The setting is read as hexadecimal when written with 0x, so "0x1234" becomes 4660.
        SmartSettings(SmartSettings::Global).setValue(QStringLiteral("Modbus/UnlockWord"), QStringLiteral("0x1234"));
        reloadModbusUnlockWord();
        QCOMPARE(modbusUnlockWord(), quint16(0x1234));
        // Minimum, maximum and default all become the configured word, so only that word can be
        // written.
        for (const QVariant &v : {unlock.minValue(), unlock.maxValue(), unlock.defaultValue()})
            QCOMPARE(v.toInt(), 0x1234);

        // A plain integer setting is taken as is.
        SmartSettings(SmartSettings::Global).setValue(QStringLiteral("Modbus/UnlockWord"), 4660);
        reloadModbusUnlockWord();
        QCOMPARE(modbusUnlockWord(), quint16(4660));

        // An unusable value falls back to the factory word, and the log names
        // the setting but never its value.
        for (const QString &bad : {QStringLiteral("70000"), QStringLiteral("k7secret")}) {
            // 70000 does not fit in 16 bits, and the other value is not a number.
            SmartSettings(SmartSettings::Global).setValue(QStringLiteral("Modbus/UnlockWord"), bad);
            reloadModbusUnlockWord();
            // After each bad value the word falls back to the factory word.
            QCOMPARE(modbusUnlockWord(), defaultModbusUnlockWord());
            QVERIFY(rec.log().contains(QStringLiteral("Modbus/UnlockWord")));
            QVERIFY(!rec.log().contains(bad));
        }
        // Bad settings are logged without raising an assert.
        QCOMPARE(rec.asserts(), 0);
        // Resets the settings cache so that later tests do not see this configuration.
        SmartSettings::resetForTesting();
    }
};

QTEST_GUILESS_MAIN(TestParameterDictionary)
#include "tst_parameterdictionary.moc"
