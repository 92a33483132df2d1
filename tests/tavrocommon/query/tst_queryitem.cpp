/*
 * Tests BindItem, QueryItemData and FlagVector, the parts a protocol query uses to gather caller
 * variables into requests and hand the answers back. A Binder creates caller variables and
 * BindItems that point at them, and runs() merges the items, in the order given, into run items
 * under a per-request limit. A run's data produces Modbus or Orvex bytes and takes an answer
 * through applyResults or applyModbusBits. separate() then copies each part back to its caller and
 * empties the run. The cases cover merge rules, Orvex sign extension, flag holes, Modbus bits and
 * coils, wrong-length answers, shared ownership and sort orders, with a RecordingPrinter counting
 * the asserts and errors each must raise.
 */
#include "fixtures/recordingprinter.h"
#include "tavrocommon/query/addressmap.h"
#include "tavrocommon/query/binditem.h"
#include "tavrocommon/query/devprotocol.h"
#include "tavrocommon/query/mbaddressentry.h"
#include "tavrocommon/query/queryitem.h"

#include <QtTest>

#include <algorithm>
#include <deque>
#include <memory>
#include <vector>

namespace {

const int M = dev::Modbus;
const int O = dev::Orvex;

// Caller variables and their bound items, kept alive for one test.
class Binder {
public:
    // Stores the value in m_words and binds a word item to that slot; model 20 is the default.
    BindItem *word(int protocol, int id, int loop, quint16 value = 0, qint16 offset = 0, int model = 20)
    {
        // A deque keeps earlier elements in place on push_back, so items bound earlier still point
        // at live storage; a vector could reallocate under them.
        m_words.push_back(value);
        QueryItemData d;
        d.setWord(&m_words.back());
        return add(new BindItem(protocol, id, loop, model, false, d, offset));
    }
    BindItem *vector(int protocol, int id, int loop, int n, qint16 offset = 0, int model = 20)
    {
        // Adds a vector of n zero words that the new item binds to.
        m_vectors.emplace_back(n, 0);
        QueryItemData d;
        d.setVector(&m_vectors.back());
        return add(new BindItem(protocol, id, loop, model, false, d, offset));
    }
    // Reads the caller's word through the item; this is only meaningful for word items.
    static quint16 w(const BindItem *b) { return *b->data().pw(); }

    // Merges the items (in the given order) the way a protocol query does:
    // each run takes items until one is refused.
    std::vector<std::unique_ptr<BindItem>> runs(const QList<BindItem *> &items, int limit)
    {
        // A refused item opens the next run. An empty run takes its first item even when it is too
        // long, as oversizedFirstItemIsTakenWithWarning shows, so every pass moves i forward.
        std::vector<std::unique_ptr<BindItem>> out;
        int i = 0;
        while (i < items.count()) {
            auto run = std::make_unique<BindItem>();
            while (i < items.count() && run->merge(items[i], limit))
                ++i;
            out.push_back(std::move(run));
        }
        return out;
    }

private:
    // The Binder owns every item it creates until the Binder itself goes away.
    BindItem *add(BindItem *b)
    {
        m_items.emplace_back(b);
        return b;
    }
    std::deque<quint16> m_words;
    std::deque<QVector<quint16>> m_vectors;
    std::vector<std::unique_ptr<BindItem>> m_items;
};

// Turns a hex text into bytes, for answers and expected byte forms.
QByteArray hex(const char *h)
{
    return QByteArray::fromHex(h);
}

} // namespace

class TestQueryItem : public QObject {
    Q_OBJECT
private slots:
    void modbusReadOfThreeAdjacentRegisters()
    {
        RecordingPrinter rec{RecordingPrinter::TempLog};
        Binder b;
        // Clock seconds, minutes, hours: registers 182, 183, 184.
        QList<BindItem *> items = {b.word(M, 89, 0), b.word(M, 87, 0), b.word(M, 88, 0)};
        // addressLess orders the items by register, so items[0] becomes id 87 at 182, then 183,
        // then 184.
        std::sort(items.begin(), items.end(), BindItem::addressLess);
        // Three adjacent registers fit into one run of limit 24 that starts at 182.
        auto runs = b.runs(items, 24);
        QCOMPARE(int(runs.size()), 1);
        BindItem &run = *runs[0];
        QCOMPARE(run.absoluteAddress(), quint16(182));
        QCOMPARE(run.data().wordCount(), 3);
        // Each Modbus word takes two bytes, high byte first: 0001, FFFE and 1234.
        QVERIFY(run.data().applyResults(hex("0001FFFE1234"), M));
        run.separate();
        // separate() gives every part back and leaves the run holding no items.
        QVERIFY(run.mergedItems().isEmpty());
        QCOMPARE(Binder::w(items[0]), quint16(1));
        QCOMPARE(Binder::w(items[1]), quint16(0xFFFE));
        QCOMPARE(Binder::w(items[2]), quint16(0x1234));
        QCOMPARE(rec.reports().count(), 0);
    }

    // A run of n words followed by one more word: taken while the run stays
    // within the per-request limit, never across a gap or another area.
    void mergeRules_data()
    {
        QTest::addColumn<int>("protocol");
        QTest::addColumn<int>("firstId");
        QTest::addColumn<int>("firstWords");
        QTest::addColumn<int>("nextId");
        QTest::addColumn<int>("nextOffset");
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("merged");
        // Id 109 is the Modbus archive block, id 125 the whole Orvex Nvl memory.
        QTest::newRow("modbus read fills 24") << M << 109 << 23 << 109 << 23 << 24 << true;
        // 24 words already fill the limit, so a 25th word is refused.
        QTest::newRow("modbus read over 24") << M << 109 << 24 << 109 << 24 << 24 << false;
        QTest::newRow("modbus write fills 21") << M << 109 << 20 << 109 << 20 << 21 << true;
        QTest::newRow("modbus write over 21") << M << 109 << 21 << 109 << 21 << 21 << false;
        QTest::newRow("modem write fills 7") << M << 109 << 6 << 109 << 6 << 7 << true;
        QTest::newRow("modem write over 7") << M << 109 << 7 << 109 << 7 << 7 << false;
        // The first item covers offsets 0..2, so a next item at 4 would leave 3 empty.
        QTest::newRow("modbus gap") << M << 109 << 3 << 109 << 4 << 24 << false;
        // A next item at offset 2 lies inside the first item and is refused.
        QTest::newRow("modbus overlap") << M << 109 << 3 << 109 << 2 << 24 << false;
        QTest::newRow("orvex fills 16") << O << 125 << 15 << 125 << 15 << 16 << true;
        QTest::newRow("orvex over 16") << O << 125 << 16 << 125 << 16 << 16 << false;
        QTest::newRow("orvex gap") << O << 125 << 2 << 125 << 3 << 16 << false;
        // Nvl 0..1 and Mcs byte 2 are neighbours by number only.
        QTest::newRow("orvex other memory kind") << O << 125 << 2 << 127 << 2 << 16 << false;
        // Register 1 (id 159) follows bit 0 (id 110) by number only.
        QTest::newRow("modbus bit then register") << M << 110 << 1 << 159 << 0 << 24 << false;
        // Bit 8 is read-only, bit 9 a coil: other functions.
        QTest::newRow("modbus read-only bit then coil") << M << 118 << 1 << 119 << 0 << 24 << false;
        // Adjacent bits with the same function merge.
        QTest::newRow("modbus read-only bits") << M << 110 << 1 << 111 << 0 << 24 << true;
        QTest::newRow("modbus coils") << M << 119 << 1 << 120 << 0 << 24 << true;
    }
    void mergeRules()
    {
        QFETCH(int, protocol);
        QFETCH(int, firstId);
        QFETCH(int, firstWords);
        QFETCH(int, nextId);
        QFETCH(int, nextOffset);
        QFETCH(int, limit);
        QFETCH(bool, merged);
        RecordingPrinter rec{RecordingPrinter::TempLog};
        Binder b;
        // A single word is bound as a word item; longer items are bound as vectors of firstWords
        // words.
        BindItem *first = firstWords == 1 ? b.word(protocol, firstId, 0) : b.vector(protocol, firstId, 0, firstWords);
        BindItem *next = b.word(protocol, nextId, 0, 0, qint16(nextOffset));
        // A default-constructed run starts empty and takes its shape from the first item.
        BindItem run;
        QVERIFY(run.merge(first, limit));
        QCOMPARE(run.merge(next, limit), merged);
        QCOMPARE(run.mergedItems().count(), merged ? 2 : 1);
        // For example, 23 words plus the merged word make 24 points.
        QCOMPARE(run.data().numberOfPoints(), firstWords + (merged ? 1 : 0));
        QCOMPARE(rec.reports().count(), 0);
    }

    void oversizedFirstItemIsTakenWithWarning()
    {
        RecordingPrinter rec{RecordingPrinter::TempLog};
        Binder b;
        BindItem run;
        // A first item longer than the limit is still taken whole, but raises an assert. 0x0100 is
        // 256, the archive register of id 109.
        QVERIFY(run.merge(b.vector(M, 109, 0, 30), 24));
        QCOMPARE(run.data().wordCount(), 30);
        QCOMPARE(rec.asserts(), 1);
        QVERIFY(rec.has(geh::ASSERT, QStringLiteral("size <= maxLen")));
        QVERIFY(rec.log().contains(QStringLiteral("size=30 at 0x0100")));
    }

    void thirtyWordsGoAsTwentyFourAndSix()
    {
        Binder b;
        QList<BindItem *> items;
        // Offsets are bound in descending order, so the sort has to reverse them.
        for (int i = 29; i >= 0; --i)
            items << b.word(M, 109, 0, 0, qint16(i));
        std::sort(items.begin(), items.end(), BindItem::addressLess);
        auto runs = b.runs(items, 24);
        QCOMPARE(int(runs.size()), 2);
        QCOMPARE(runs[0]->data().wordCount(), 24);
        QCOMPARE(runs[1]->data().wordCount(), 6);
        // The archive starts at 256, so the second run starts after the first 24 words, at 280.
        QCOMPARE(runs[1]->absoluteAddress(), quint16(256 + 24));
    }

    // Orvex bytes arrive sign-extended; an unsigned byte variable gets its
    // high byte cleared, a signed one keeps the sign.
    void orvexSignExtension()
    {
        RecordingPrinter rec{RecordingPrinter::TempLog};
        Binder b;
        // Nvl 98 (id 22, unsigned byte), 99 and 100 (ids 53, 54, signed).
        QList<BindItem *> items = {b.word(O, 22, 0), b.word(O, 53, 0), b.word(O, 54, 0)};
        // No sort is needed here, because Nvl 98..100 are already in order.
        auto runs = b.runs(items, 16);
        QCOMPARE(int(runs.size()), 1);
        // The merged vector holds every byte sign-extended, so 0xC8 becomes 0xFFC8.
        QVERIFY(runs[0]->data().applyResults(hex("C8C8FF"), O));
        QCOMPARE(runs[0]->data().pv()->at(0), quint16(0xFFC8));
        runs[0]->separate();
        // The unsigned byte gets 200 as 0x00C8, while the signed ones keep -56 and -1.
        QCOMPARE(Binder::w(items[0]), quint16(0x00C8));
        QCOMPARE(qint16(Binder::w(items[1])), qint16(-56));
        QCOMPARE(qint16(Binder::w(items[2])), qint16(-1));
        QCOMPARE(rec.reports().count(), 0);
    }

    void orvexVectorSeparation()
    {
        Binder b;
        // Weekly schedule (Nvl 15) as 14 bytes, then the next two bytes by offset.
        BindItem *sched = b.vector(O, 125, 0, 14, 15);
        BindItem *tail = b.vector(O, 125, 0, 2, 29);
        auto runs = b.runs({sched, tail}, 16);
        QCOMPARE(int(runs.size()), 1);
        QByteArray answer;
        for (int i = 0; i < 16; ++i)
            answer.append(char(i * 17));
        QCOMPARE(runs[0]->data().toOrvexBytes().count(), 16);
        QVERIFY(runs[0]->data().applyResults(answer, O));
        runs[0]->separate();
        QCOMPARE(sched->data().pv()->count(), 14);
        // 17 is a positive byte, so it arrives unchanged.
        QCOMPARE(sched->data().pv()->at(1), quint16(17));
        QCOMPARE(sched->data().pv()->at(13), quint16(qint16(qint8(13 * 17))));
        QCOMPARE(*tail->data().pv(), QVector<quint16>({quint16(qint16(qint8(14 * 17))), quint16(qint16(qint8(15 * 17)))}));
    }

    // Flag bytes merge with at most one byte between them, which stays holes.
    void orvexFlagsMerge_data()
    {
        QTest::addColumn<int>("nextId");
        QTest::addColumn<int>("nextLoop");
        QTest::addColumn<bool>("merged");
        QTest::addColumn<int>("flags");
        // The run starts with id 3 (Mcs 24 bit 0), model 10.
        QTest::newRow("same byte") << 11 << 0 << true << 8;
        // The flag count covers whole bytes from 24: 8 for the same byte, 16 with the next byte,
        // and 24 when a byte lies between.
        QTest::newRow("next byte") << 14 << 0 << true << 16;
        QTest::newRow("one byte between") << 65 << 0 << true << 24;
        // Two bytes between is too far, so the run keeps its single byte of 8 flags.
        QTest::newRow("two bytes between") << 3 << 1 << false << 8;
        // Id 125 is a value, not a flag, so it cannot join a flag run.
        QTest::newRow("value, not flag") << 125 << 0 << false << 8;
        QTest::newRow("other memory kind") << 87 << 0 << false << 8;
    }
    void orvexFlagsMerge()
    {
        QFETCH(int, nextId);
        QFETCH(int, nextLoop);
        QFETCH(bool, merged);
        QFETCH(int, flags);
        Binder b;
        BindItem run;
        // Each item is bound with value 1 and model 10.
        QVERIFY(run.merge(b.word(O, 3, 0, 1, 0, 10), 16));
        QCOMPARE(run.merge(b.word(O, nextId, nextLoop, 1, 0, 10), 16), merged);
        QCOMPARE(run.data().type(), QueryItemData::Flags);
        QCOMPARE(run.data().pf()->count(), flags);
        // Merging only adds bytes after the start; byte 24 stays the first.
        QCOMPARE(run.data().pf()->startAddress(), 24);
    }

    void orvexFlagsReadAndWrite()
    {
        RecordingPrinter rec{RecordingPrinter::TempLog};
        Binder b;
        // Model 10: Mcs 24 bit 0 (id 3) and bit 5 (id 11), Mcs 26 bit 1 (id 65).
        QList<BindItem *> items = {b.word(O, 65, 0, 0, 0, 10), b.word(O, 11, 0, 1, 0, 10), b.word(O, 3, 0, 1, 0, 10)};
        // orvexLess orders by byte, then by bit: 24.0 (id 3), 24.5 (id 11), 26.1 (id 65).
        std::sort(items.begin(), items.end(), BindItem::orvexLess);
        QCOMPARE(items[0]->key().paramId(), 3);
        QCOMPARE(items[2]->key().paramId(), 65);
        auto runs = b.runs(items, 16);
        QCOMPARE(int(runs.size()), 1);
        BindItem &run = *runs[0];
        // The run covers bytes 24..26, and byte 25 holds nothing but holes.
        QCOMPARE(run.data().byteCount(), 3);
        const FlagVector &f = *run.data().pf();
        // Bound value 1 gives Set; id 65 was bound with 0, so it gives Clear.
        QCOMPARE(f.flag(24, 0), int(FlagVector::Set));
        QCOMPARE(f.flag(24, 5), int(FlagVector::Set));
        QCOMPARE(f.flag(26, 1), int(FlagVector::Clear));
        QCOMPARE(f.flag(25, 3), int(FlagVector::Hole));
        QVERIFY(f.hasHoles());

        // A write first fills its holes from the device's bytes.
        FlagVector device(24);
        device.applyByteArray(hex("5AA5FF"), O);
        QueryItemData deviceData;
        deviceData.setFlags(&device);
        // Worked example: 0x5A with bits 0 and 5 set gives 0x7B, byte 25 takes 0xA5 whole, and
        // 0xFF with bit 1 cleared gives 0xFD.
        run.data().fillHolesWith(deviceData);
        QCOMPARE(run.data().toOrvexBytes(), hex("7BA5FD"));
        QCOMPARE(rec.reports().count(), 0);

        // After a read each caller gets its bit as 0 or 1.
        QVERIFY(run.data().applyResults(hex("200002"), O));
        run.separate();
        QCOMPARE(Binder::w(items[0]), quint16(0));
        QCOMPARE(Binder::w(items[1]), quint16(1));
        QCOMPARE(Binder::w(items[2]), quint16(1));
    }

    void flagsWithHolesAreNotWrittenSilently()
    {
        RecordingPrinter rec{RecordingPrinter::TempLog};
        FlagVector f(10);
        // Setting one bit creates a whole byte at start 10, so 7 of its 8 flags stay holes.
        f.setFlag(10, 2, FlagVector::Set);
        QCOMPARE(f.count(), 8);
        // The byte is still produced, with holes written as 0, so it gives 0x04, but an assert
        // marks the holes.
        QCOMPARE(f.toOrvexArray(), hex("04"));
        QVERIFY(rec.has(geh::ASSERT, QStringLiteral("!hasHoles()")));
    }

    void flagVectorPositions()
    {
        RecordingPrinter rec{RecordingPrinter::TempLog};
        FlagVector f(24);
        // resize rounds up to whole bytes, so 3 flags become 8.
        f.resize(3);
        QCOMPARE(f.count(), 8);
        // Setting bit 7 of byte 26 grows the vector to bytes 24..26, which is 24 flags.
        f.setFlag(26, 7, FlagVector::Set);
        QCOMPARE(f.count(), 24);
        QCOMPARE(f.flag(26, 7), int(FlagVector::Set));
        QCOMPARE(rec.asserts(), 0);
        // Before the start, beyond the end and a bad bit number: reported,
        // nothing read or written outside.
        f.setFlag(23, 0, FlagVector::Set);
        // Byte 23 lies before the start, byte 27 after the end, and bit 8 does not exist. With the
        // write above, these make four asserts and no change.
        QCOMPARE(f.flag(23, 0), int(FlagVector::Hole));
        QCOMPARE(f.flag(27, 0), int(FlagVector::Hole));
        QCOMPARE(f.flag(24, 8), int(FlagVector::Hole));
        QCOMPARE(f.count(), 24);
        QCOMPARE(rec.asserts(), 4);
        // Turns every remaining hole into Clear.
        f.replaceHoles(FlagVector::Clear);
        QVERIFY(!f.hasHoles());
        FlagVector shorter(24);
        shorter.resize(8);
        // shorter covers only byte 24 against f's three bytes, so the fill is refused with a fifth
        // assert.
        f.fillHolesWith(shorter);
        QCOMPARE(rec.asserts(), 5);
    }

    // Modbus bits: read-only bits come as one register each (non-zero is
    // set), coils bit-packed, and a coil write carries one coil as FF 00 / 00 00.
    void modbusBits()
    {
        RecordingPrinter rec{RecordingPrinter::TempLog};
        Binder b;
        // The items are bound with 7, so the read has to overwrite them.
        QList<BindItem *> ro = {b.word(M, 110, 0, 7), b.word(M, 111, 0, 7), b.word(M, 112, 0, 7)};
        auto roRuns = b.runs(ro, 24);
        QCOMPARE(int(roRuns.size()), 1);
        // One register per bit: 0000 gives 0, while 0005 and FF00 are non-zero and give 1.
        QVERIFY(roRuns[0]->data().applyResults(hex("00000005FF00"), M));
        roRuns[0]->separate();
        QCOMPARE(Binder::w(ro[0]), quint16(0));
        QCOMPARE(Binder::w(ro[1]), quint16(1));
        QCOMPARE(Binder::w(ro[2]), quint16(1));

        QList<BindItem *> coils;
        // Coils 119..124 are six coils that fit into one packed byte.
        for (int id = 119; id <= 124; ++id)
            coils << b.word(M, id, 0, 9);
        auto coilRuns = b.runs(coils, 24);
        QCOMPARE(int(coilRuns.size()), 1);
        // Two bytes do not fit six coils, so the answer is refused with an assert.
        QVERIFY(!coilRuns[0]->data().applyModbusBits(hex("0500")));
        QCOMPARE(rec.asserts(), 1);
        // 0x25 sets bits 0, 2 and 5, which gives 1, 0, 1, 0, 0, 1.
        QVERIFY(coilRuns[0]->data().applyModbusBits(hex("25")));
        coilRuns[0]->separate();
        QList<int> got;
        for (BindItem *c : coils)
            got << Binder::w(c);
        QCOMPARE(got, QList<int>({1, 0, 1, 0, 0, 1}));

        const MbAddressEntry coil = MbAddressEntry::get(AddressKey(M, 119, 0, 20));
        // A coil write carries one coil whatever limit the caller passes, while reads and register
        // writes keep the limit given.
        QCOMPARE(coil.requestLimit(QueryKind::Write, 21), 1);
        QCOMPARE(coil.requestLimit(QueryKind::Read, 24), 24);
        QCOMPARE(MbAddressEntry::get(AddressKey(M, 3, 0, 20)).requestLimit(QueryKind::Write, 7), 7);
        // With limit 1 every coil gets its own run.
        QCOMPARE(b.runs(coils, 1).size(), size_t(6));

        QueryItemData d;
        quint16 v = 1;
        d.setWord(&v);
        // Any non-zero word, 0x8000 included, gives FF00.
        QCOMPARE(d.toModbusCoilBytes(), hex("FF00"));
        v = 0x8000;
        QCOMPARE(d.toModbusCoilBytes(), hex("FF00"));
        v = 0;
        QCOMPARE(d.toModbusCoilBytes(), hex("0000"));
    }

    void byteForms()
    {
        quint16 w = 0xA1B2;
        QVector<quint16> v = {0x0102, 0xFFFE, 0x0080};
        QueryItemData dw;
        dw.setWord(&w);
        QueryItemData dv;
        dv.setVector(&v);
        // Modbus sends two bytes per word, high byte first, while Orvex sends only the low byte,
        // so 0xA1B2 becomes B2.
        QCOMPARE(dw.toModbusBytes(), hex("A1B2"));
        QCOMPARE(dv.toModbusBytes(), hex("0102FFFE0080"));
        QCOMPARE(dw.toOrvexBytes(), hex("B2"));
        QCOMPARE(dv.toOrvexBytes(), hex("02FE80"));
        QCOMPARE(dw.byteCount(), 1);
        QCOMPARE(dv.byteCount(), 3);
        QCOMPARE(dv.wordCount(), 3);

        RecordingPrinter rec{RecordingPrinter::TempLog};
        FlagVector f(0);
        // 16 clear flags make 2 bytes, but flags have no Modbus word form, so the result is empty
        // and an assert is raised.
        f.resize(16);
        f.replaceHoles(FlagVector::Clear);
        QueryItemData df;
        df.setFlags(&f);
        QCOMPARE(df.byteCount(), 2);
        QVERIFY(df.toModbusBytes().isEmpty());
        QCOMPARE(rec.asserts(), 1);
    }

    // An answer whose length does not fit is reported and changes nothing.
    void answerOfWrongLength_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("protocol");
        QTest::addColumn<QByteArray>("answer");
        const int V = QueryItemData::Vector;
        const int W = QueryItemData::Word;
        const int F = QueryItemData::Flags;
        // Three Modbus words need 6 bytes, so 3, 2 and 8 are all wrong. Three Orvex bytes need 3,
        // so 2 is wrong.
        QTest::newRow("modbus vector, odd") << V << M << hex("000102");
        QTest::newRow("modbus vector, short") << V << M << hex("0001");
        QTest::newRow("modbus vector, long") << V << M << hex("0001000200030004");
        QTest::newRow("orvex vector") << V << O << hex("0102");
        // A word needs 2 Modbus bytes or 1 Orvex byte.
        QTest::newRow("modbus word") << W << M << hex("000102");
        QTest::newRow("orvex word") << W << O << hex("0102");
        QTest::newRow("orvex word, empty") << W << O << QByteArray();
        // 16 flags need exactly 2 bytes.
        QTest::newRow("orvex flags, short") << F << O << hex("01");
        QTest::newRow("orvex flags, long") << F << O << hex("010203");
    }
    void answerOfWrongLength()
    {
        QFETCH(int, type);
        QFETCH(int, protocol);
        QFETCH(QByteArray, answer);
        RecordingPrinter rec{RecordingPrinter::TempLog};
        quint16 w = 0x7777;
        QVector<quint16> v = {7, 7, 7};
        // The flags start at 4 and cover 16 flags, which is two bytes.
        FlagVector f(4);
        f.resize(16);
        const FlagVector fBefore = f;
        QueryItemData d;
        if (type == QueryItemData::Vector)
            d.setVector(&v);
        else if (type == QueryItemData::Word)
            d.setWord(&w);
        else
            d.setFlags(&f);
        // Each case is refused with one assert, and the caller's word, vector and flags stay as
        // they were.
        QVERIFY(!d.applyResults(answer, protocol));
        QCOMPARE(rec.asserts(), 1);
        QCOMPARE(w, quint16(0x7777));
        QCOMPARE(v, QVector<quint16>({7, 7, 7}));
        QVERIFY(f == fBefore);
    }

    void separationWithTooLittleLeftKeepsCallerValues()
    {
        RecordingPrinter rec{RecordingPrinter::TempLog};
        Binder b;
        BindItem *a = b.word(M, 87, 0, 11);
        BindItem *c = b.vector(M, 88, 0, 2);
        (*c->data().pv())[0] = 22;
        auto runs = b.runs({a, c}, 24);
        QCOMPARE(int(runs.size()), 1);
        // Lose words of the merged data: the callers keep what they had.
        runs[0]->data().pv()->resize(1);
        // The merged data shrinks from three words to one. separate() reports twice and copies
        // nothing back.
        runs[0]->separate();
        QCOMPARE(Binder::w(a), quint16(11));
        QCOMPARE(c->data().pv()->at(0), quint16(22));
        QCOMPARE(rec.asserts(), 2);
    }

    void unknownVariableReportedOncePerItem()
    {
        RecordingPrinter rec{RecordingPrinter::TempLog};
        Binder b;
        // Id 80 has no Modbus row.
        BindItem *item = b.word(M, 80, 0);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(item->absoluteAddress(), quint16(0));
        // Three address requests and an entry check still give a single error.
        QVERIFY(item->addressEntry().isInvalid());
        QCOMPARE(rec.errors(), 1);
        // A key put right afterwards (as queries complete the keys) is looked up anew.
        item->setKey(AddressKey(M, 87, 0, 20));
        // After setKey the lookup is done again and finds 182.
        QCOMPARE(item->absoluteAddress(), quint16(182));
    }

    void vectorBoundToFlagTakesNothingMore()
    {
        RecordingPrinter rec{RecordingPrinter::TempLog};
        Binder b;
        BindItem run;
        // A vector bound to a flag is taken, but with an assert naming Word, and the run then
        // refuses other flags.
        QVERIFY(run.merge(b.vector(O, 3, 0, 2), 16));
        QVERIFY(rec.has(geh::ASSERT, QStringLiteral("Word")));
        QVERIFY(!run.merge(b.word(O, 11, 0), 16));
        QCOMPARE(run.mergedItems().count(), 1);
    }

    void variableForApply()
    {
        Binder b;
        QVariant var;
        BindItem *item = b.vector(M, 102, 0, 2);
        // With a variable set, the results go into it as a list of signed values, so FFFF gives
        // -1.
        item->data().setVariableForApply(&var);
        auto runs = b.runs({item}, 24);
        QVERIFY(runs[0]->data().applyResults(hex("FFFF0102"), M));
        runs[0]->separate();
        QCOMPARE(var.toList(), QVariantList({-1, 0x0102}));
    }

    void demoValues()
    {
        RecordingPrinter rec{RecordingPrinter::TempLog};
        quint16 w = 0;
        QueryItemData d;
        d.setWord(&w);
        // -20 is stored in two's complement as 0xFFEC.
        d.applyResultsFromVar(QVariant(-20));
        QCOMPARE(w, quint16(0xFFEC));
        QVector<quint16> one = {0};
        QueryItemData dv;
        dv.setVector(&one);
        dv.applyResultsFromVar(QVariant(60));
        QCOMPARE(one.at(0), quint16(60));
        QCOMPARE(rec.asserts(), 0);

        // A value the variable cannot take, or none: reported, unchanged.
        QVector<quint16> two = {5, 5};
        QueryItemData d2;
        d2.setVector(&two);
        // A vector of two cannot take a single number, and an invalid QVariant is refused too;
        // each raises an assert.
        d2.applyResultsFromVar(QVariant(1));
        d.applyResultsFromVar(QVariant());
        QCOMPARE(two, QVector<quint16>({5, 5}));
        QCOMPARE(w, quint16(0xFFEC));
        QCOMPARE(rec.asserts(), 2);

        QVariant var;
        d2.setVariableForApply(&var);
        // With a variable set, even a text value passes straight into it.
        d2.applyResultsFromVar(QVariant(QStringLiteral("all")));
        QCOMPARE(var.toString(), QStringLiteral("all"));
    }

    void sharedDataAndOwnership()
    {
        RecordingPrinter rec{RecordingPrinter::TempLog};
        QueryItemData invalid;
        // Asking an empty data about itself raises one assert.
        QVERIFY(!invalid.isValid());
        QCOMPARE(invalid.type(), QueryItemData::Invalid);
        QCOMPARE(rec.asserts(), 1);

        quint16 w = 3;
        QueryItemData a;
        a.setWord(&w);
        // Copies share the same target, so a write through one is seen through all.
        QueryItemData copy = a;
        *copy.pw() = 4;
        QCOMPARE(w, quint16(4));
        QCOMPARE(a.pw(), copy.pw());
        // An owned target goes with its last handle (the sanitizer checks).
        QueryItemData owned;
        // true hands ownership over: the vector lives until its last handle goes.
        owned.setVector(new QVector<quint16>(3, 1), true);
        QueryItemData second = owned;
        owned = QueryItemData();
        QCOMPARE(second.pv()->count(), 3);
    }

    void orvexSortOrder()
    {
        Binder b;
        // Nvl 0 (87), Nvl 2 (88), Mcs 24 bit 0 (3), Mcs 24 bit 5 (11), Mcs 25 bit 1 (8).
        QList<BindItem *> items = {b.word(O, 8, 0), b.word(O, 11, 0), b.word(O, 88, 0), b.word(O, 3, 0),
                                   b.word(O, 87, 0)};
        // orvexLess puts Nvl before Mcs, then orders by byte and bit, which gives 87, 88, 3, 11,
        // 8.
        std::sort(items.begin(), items.end(), BindItem::orvexLess);
        QList<int> ids;
        for (BindItem *i : items)
            ids << i->key().paramId();
        QCOMPARE(ids, QList<int>({87, 88, 3, 11, 8}));
    }

    void queryItemStartAddress()
    {
        QueryItem q;
        q.key = AddressKey(M, 25, 1, 20);
        q.offset = 3;
        // Id 25 in loop 1 is register 106, so offset 3 gives 109; a new item's kind is Read.
        QCOMPARE(q.startAddress(), quint16(109));
        QCOMPARE(q.kind, QueryKind::Read);
    }
};

QTEST_GUILESS_MAIN(TestQueryItem)
#include "tst_queryitem.moc"
