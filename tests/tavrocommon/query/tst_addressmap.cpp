/*
 * Checks the process-wide address registry: how keys are ordered, how a lookup falls back from an
 * exact key to rows with loop or model -1, how misses and duplicates are reported, Orvex twin
 * rows, listing by protocol and the hex helpers. All entries go into one shared AddressMap, so
 * rows added in initTestCase and in earlier slots are still there for later slots. Qt Test runs
 * the slots in declaration order, which is why clearEmpties has to stay last. Slots that check
 * reports open a RecordingPrinter to collect the errors and asserts raised while it exists.
 */
#include "fixtures/recordingprinter.h"
#include "tavrocommon/query/addressmap.h"
#include "tavrocommon/query/devprotocol.h"
#include "tavrocommon/query/mbaddressentry.h"
#include "tavrocommon/query/ovxaddressentry.h"

#include <QtTest>

namespace {

// An entry under any key, to build registry situations the dictionaries
// do not have. Parameter ids from 9000 on are free.
class TestEntry : public AddressEntry {
public:
    // Sets the base class's key, register and description members directly, so any key can be
    // registered, including one the dictionaries never produce.
    TestEntry(const AddressKey &key, quint16 reg, const char *description = "")
    {
        m_key = key;
        m_reg = reg;
        m_description = QString::fromUtf8(description);
    }
    AddressEntry *clone() const override { return new TestEntry(*this); }
};

const int O = dev::Orvex;
const int M = dev::Modbus;

} // namespace

class TestAddressMap : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        RecordingPrinter rec{RecordingPrinter::TempLog};
        // Per id 9001 every combination of loop and model; 9002 only the
        // any-loop any-model row; 9003 only a loop-0 any-model row.
        AddressMap::add(new TestEntry(AddressKey(O, 9001, 0, 10), 1));
        AddressMap::add(new TestEntry(AddressKey(O, 9001, -1, 10), 2));
        AddressMap::add(new TestEntry(AddressKey(O, 9001, 0, -1), 3));
        AddressMap::add(new TestEntry(AddressKey(O, 9001, -1, -1), 4));
        AddressMap::add(new TestEntry(AddressKey(O, 9002, -1, -1), 5));
        AddressMap::add(new TestEntry(AddressKey(O, 9003, 0, -1), 6));
        // No reports means the registry took all six keys as distinct, even though they share
        // parameter ids.
        QCOMPARE(rec.reports().count(), 0);
    }

    void keyOrder()
    {
        // parameter id, then loop, then protocol, then model, then dup.
        const QList<AddressKey> sorted = {
            AddressKey(M, 5, -1, -1), AddressKey(O, 5, 0, 20), AddressKey(M, 5, 0, -1),
            AddressKey(M, 5, 0, 10),  AddressKey(M, 5, 0, 10, true), AddressKey(O, 6, -1, -1),
        };
        // Each neighbouring pair is compared both ways, which proves the order is strict. For
        // example, M,5,-1,-1 before O,5,0,20 shows loop is compared before protocol, and O,5,0,20
        // before M,5,0,-1 shows protocol is compared before model.
        for (int i = 0; i + 1 < sorted.count(); ++i) {
            QVERIFY2(sorted[i] < sorted[i + 1], qPrintable(sorted[i].toString()));
            QVERIFY(!(sorted[i + 1] < sorted[i]));
        }
    }

    void fallbackOrder_data()
    {
        QTest::addColumn<int>("protocol");
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("loop");
        QTest::addColumn<int>("model");
        QTest::addColumn<bool>("dup");
        QTest::addColumn<int>("reg"); // -1: miss
        QTest::newRow("exact") << O << 9001 << 0 << 10 << false << 1;
        QTest::newRow("loop relaxed") << O << 9001 << 1 << 10 << false << 2;
        QTest::newRow("model relaxed") << O << 9001 << 0 << 20 << false << 3;
        QTest::newRow("both relaxed") << O << 9001 << 1 << 20 << false << 4;
        QTest::newRow("any row for loop and model") << O << 9002 << 1 << 10 << false << 5;
        // A loop-0 row serves only loop 0; only a loop -1 row stands in for other loops.
        QTest::newRow("loop-0 row not for loop 1") << O << 9003 << 1 << 10 << false << -1;
        // The model -1 row of 9003 serves any model, here 110.
        QTest::newRow("loop-0 row for another model") << O << 9003 << 0 << 110 << false << 6;
        QTest::newRow("protocol never relaxed") << M << 9001 << 0 << 10 << false << -1;
        // The dup flag is never relaxed: 9002 has only a source row, so asking for its twin
        // misses.
        QTest::newRow("twin key finds no source") << O << 9002 << -1 << 10 << true << -1;
        QTest::newRow("unknown id") << O << 9999 << 0 << 10 << false << -1;
    }
    void fallbackOrder()
    {
        QFETCH(int, protocol);
        QFETCH(int, id);
        QFETCH(int, loop);
        QFETCH(int, model);
        QFETCH(bool, dup);
        QFETCH(int, reg);
        RecordingPrinter rec{RecordingPrinter::TempLog};
        const AddressEntry &e = AddressMap::address(AddressKey(protocol, id, loop, model, dup));
        // A miss still returns an entry, not null: a blank one with register 0 and key 0,0,-1,-1,
        // plus exactly one error naming the id and loop that were asked for.
        if (reg < 0) {
            QVERIFY(e.isInvalid());
            QCOMPARE(e.reg(), quint16(0));
            QCOMPARE(e.key(), AddressKey(0, 0, -1, -1));
            QCOMPARE(rec.reports().count(), 1);
            QCOMPARE(rec.reports().at(0).type, int(geh::ERROR));
            QCOMPARE(rec.reports().at(0).text,
                     QString::fromUtf8("Ошибка при запросе адреса параметра %1, loop=%2").arg(id).arg(loop));
        } else {
            QVERIFY(!e.isInvalid());
            QCOMPARE(int(e.reg()), reg);
            QCOMPARE(rec.reports().count(), 0);
        }
    }

    void keyWithoutModelIsAssertedAndStillLooksUp()
    {
        RecordingPrinter rec{RecordingPrinter::TempLog};
        // A lookup key with model -1 raises one assert, yet the search goes on and finds the
        // any-loop any-model row of 9002.
        const AddressEntry &e = AddressMap::address(AddressKey(O, 9002, 0, -1));
        QCOMPARE(int(e.reg()), 5);
        QCOMPARE(rec.asserts(), 1);
        QVERIFY(rec.has(geh::ASSERT, QStringLiteral("key.isFulFilled()")));
    }

    void duplicateKeyReportedAndReplaced()
    {
        RecordingPrinter rec{RecordingPrinter::TempLog};
        AddressMap::add(new TestEntry(AddressKey(M, 9010, -1, -1), 7, "first"));
        // Adding the same key again raises one error, and the later entry replaces the first.
        AddressMap::add(new TestEntry(AddressKey(M, 9010, -1, -1), 8, "second"));
        QCOMPARE(rec.errors(), 1);
        QVERIFY(rec.has(geh::ERROR, QStringLiteral("**** Trying to insert duplicate address error!")));
        // Loop 0 model 10 has no exact row, so it falls back to the -1,-1 row, which must now be
        // the second entry, register 8.
        const AddressEntry &e = AddressMap::address(AddressKey(M, 9010, 0, 10));
        QCOMPARE(int(e.reg()), 8);
        QCOMPARE(e.description(), QStringLiteral("second"));
    }

    void orvexTwins_data()
    {
        QTest::addColumn<int>("memKind");
        QTest::addColumn<int>("addr");
        QTest::addColumn<bool>("hasTwin");
        QTest::addColumn<int>("twinMemKind");
        QTest::addColumn<int>("twinAddr");
        QTest::newRow("Mcs 24") << 1 << 24 << true << 0 << 85;
        QTest::newRow("Mcs 25") << 1 << 25 << true << 0 << 86;
        QTest::newRow("Mcs 27") << 1 << 27 << true << 0 << 106;
        QTest::newRow("Mcs 28") << 1 << 28 << true << 0 << 107;
        QTest::newRow("Mcs 26") << 1 << 26 << false << 0 << 0;
        QTest::newRow("SNvl 1") << 2 << 1 << true << 3 << 1;
        QTest::newRow("SNvl 14") << 2 << 14 << true << 3 << 14;
        QTest::newRow("SNvl 0") << 2 << 0 << false << 0 << 0;
        QTest::newRow("SNvl 15") << 2 << 15 << false << 0 << 0;
        QTest::newRow("Nvl 24") << 0 << 24 << false << 0 << 0;
    }
    void orvexTwins()
    {
        QFETCH(int, memKind);
        QFETCH(int, addr);
        QFETCH(bool, hasTwin);
        QFETCH(int, twinMemKind);
        QFETCH(int, twinAddr);
        RecordingPrinter rec{RecordingPrinter::TempLog};
        // Each data row gets a fresh id from 9101 upward, because the registry outlives the row
        // and reusing an id would raise the duplicate error.
        static int id = 9100;
        ++id;
        // The constructor registers the row itself, with its twin.
        const OvxAddressEntry row(20, memKind, addr, QVariant(), AddressEntry::dtByte, id, "twin test");
        QCOMPARE(row.hasDup(), hasTwin);
        // Looked up with loop 0 and model 20, the entry found is the source row, carrying the
        // memory kind and address given to the constructor.
        const OvxAddressEntry src = OvxAddressEntry::get(AddressKey(O, id, 0, 20));
        QCOMPARE(src.memKind(), memKind);
        QCOMPARE(int(src.reg()), addr);
        QVERIFY(src.key().isSource());
        // The twin is looked up with the same key but with dup set. It has its own memory kind and
        // address from the table above; for example, kind 1 address 24 pairs with kind 0 address
        // 85.
        const AddressEntry &twin = AddressMap::address(AddressKey(O, id, 0, 20, true));
        if (hasTwin) {
            const OvxAddressEntry *t = dynamic_cast<const OvxAddressEntry *>(&twin);
            QVERIFY(t);
            QVERIFY(t->key().isDup());
            QCOMPARE(t->memKind(), twinMemKind);
            QCOMPARE(int(t->reg()), twinAddr);
            QCOMPARE(rec.reports().count(), 0);
        } else {
            QVERIFY(twin.isInvalid());
        }
    }

    void entriesOfOneProtocolInKeyOrder()
    {
        // Returns only Modbus entries, in strictly increasing key order; they include 9010, added
        // by duplicateKeyReportedAndReplaced.
        const QList<const AddressEntry *> list = AddressMap::entriesOf(M);
        QVERIFY(!list.isEmpty());
        for (int i = 0; i < list.count(); ++i) {
            QCOMPARE(list[i]->key().protocol(), M);
            if (i)
                QVERIFY(list[i - 1]->key() < list[i]->key());
        }
    }

    void getOfTheOtherProtocolGivesBlankEntry()
    {
        RecordingPrinter rec{RecordingPrinter::TempLog};
        // Modbus lookups force the protocol; 9001 exists for Orvex only.
        const MbAddressEntry mb = MbAddressEntry::get(AddressKey(O, 9001, 0, 10));
        QCOMPARE(mb.key(), AddressKey(0, 0, -1, -1));
        QCOMPARE(mb.registerKind(), 0);
        QVERIFY(rec.has(geh::ASSERT, QStringLiteral("x")));
        rec.clear();
        // 9010 is a Modbus key registered by duplicateKeyReportedAndReplaced, so the Orvex getter
        // returns a blank entry and raises one assert.
        const OvxAddressEntry ovx = OvxAddressEntry::get(AddressKey(M, 9010, -1, 10));
        QCOMPARE(ovx.key(), AddressKey(0, 0, -1, -1));
        QVERIFY(!ovx.hasBitNo());
        QCOMPARE(rec.asserts(), 1);
    }

    void hexTextAndBytes()
    {
        // hexText and the byte helpers first add their argument to the register. 0x01FE+3 gives
        // 0x0201, 0x01FE-0x200 wraps to 0xFFFE in 16 bits, and 0x01FE+2 gives 0x0200, so the high
        // byte is 0x02 and the low byte 0x00.
        const TestEntry e(AddressKey(M, 1), 0x01FE);
        QCOMPARE(e.hexText(), QStringLiteral("0x01FE"));
        QCOMPARE(e.hexText(3), QStringLiteral("0x0201"));
        QCOMPARE(e.hexText(-0x200), QStringLiteral("0xFFFE"));
        QCOMPARE(e.highByte(2), quint8(0x02));
        QCOMPARE(e.lowByte(2), quint8(0x00));
    }

    // Last: empties the registry of this process.
    void clearEmpties()
    {
        AddressMap::clear();
        QVERIFY(AddressMap::entriesOf(M).isEmpty());
        QVERIFY(AddressMap::entriesOf(O).isEmpty());
        // Clearing the registry again while it is already empty is also run, with nothing checked
        // after it.
        AddressMap::clear();
    }
};

QTEST_GUILESS_MAIN(TestAddressMap)
#include "tst_addressmap.moc"
