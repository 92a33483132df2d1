// Fuzz target for bound items: merging into requests, the byte forms of both
// protocols and separation of answers back into the bound words.
//
// The input picks registered variables, binds words and vectors to them,
// merges them as a protocol query would and answers each request with bytes
// from the input. When an answer has the right length, every caller must
// receive exactly its part of it; a wrong length must leave callers alone.

#include "genTools/errorhandler.h"
#include "tavrocommon/query/addressmap.h"
#include "tavrocommon/query/binditem.h"
#include "tavrocommon/query/devprotocol.h"
#include "tavrocommon/query/mbaddressentry.h"
#include "tavrocommon/query/ovxaddressentry.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <vector>

namespace {

// Drops every message the error handler would print, so the fuzzer's output holds only invariant
// reports and its own findings.
class SilentPrinter : public geh::QMessagePrinter {
public:
    void print(const QString &, const QString &, const QString &, int) override {}
};

// Hands out the fuzz input in order; once it is used up every draw returns 0, so each draw stays
// defined however short the input is.
class Input {
public:
    Input(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}
    uint8_t byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    quint16 word() { return quint16(byte() << 8 | byte()); }
    // With n up to 256 one byte is used, above that one word; for example below(6) on byte 200
    // gives 2; n of 0 or less gives 0 and uses no input.
    int below(int n) { return n > 0 ? (n <= 256 ? byte() % n : word() % n) : 0; }
    bool empty() const { return m_pos >= m_size; }
    QByteArray bytes(int n)
    {
        QByteArray out;
        for (int i = 0; i < n; ++i)
            out.append(char(byte()));
        return out;
    }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// Aborts, so libFuzzer records the current input as a crash.
void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "invariant violated: %s\n", what);
        std::abort();
    }
}

struct Setup {
    // Keys of all registered address entries, indexed by the protocol's value; filled once and
    // read by every run.
    std::vector<AddressKey> keys[3];
    Setup()
    {
        geh::ErrorHandler::instance()->setPrinter(new SilentPrinter, false);
        // Assertions are expected here by the thousand: the log goes to a
        // folder that does not exist, so nothing is written.
        geh::ErrorHandler::instance()->setLogFileName(
            QDir::temp().filePath(QStringLiteral("tavro-fuzz-no-such-dir-%1/app.log").arg(QCoreApplication::applicationPid())));
        for (int p : {int(dev::Orvex), int(dev::Modbus)}) {
            for (const AddressEntry *e : AddressMap::entriesOf(p))
                keys[p].push_back(e->key());
        }
    }
};

const Setup &setup()
{
    // Built on the first call only, so the address map is read once per process.
    static const Setup s;
    return s;
}

int limitOf(Input &in)
{
    // Index 0 to 4 picks a fixed limit, 5 a drawn one from 1 to 40; for example byte 9 gives index
    // 3 and limit 21.
    static const int limits[] = {1, 7, 16, 21, 24};
    const int i = in.below(6);
    return i < 5 ? limits[i] : 1 + in.below(40);
}

// Binds, merges, answers and separates; checks what every caller receives.
void mergeAndSeparate(Input &in)
{
    // The low bit of the first byte picks the protocol.
    const int protocol = in.byte() & 1 ? dev::Modbus : dev::Orvex;
    const std::vector<AddressKey> &keys = setup().keys[protocol];
    if (keys.empty())
        return;
    const int n = 1 + in.below(12);
    // Deques keep existing elements in place on push_back and emplace_back, so the pointers handed
    // to earlier items stay valid while more are added.
    std::deque<quint16> words;
    std::deque<QVector<quint16>> vectors;
    std::vector<std::unique_ptr<BindItem>> owned;
    QList<BindItem *> items;
    for (int i = 0; i < n; ++i) {
        AddressKey k = keys[size_t(in.below(int(keys.size())))];
        // A loop or model of -1 is replaced by a drawn value before the key is used.
        if (k.loop() == -1)
            k.setLoop(in.byte() & 1);
        if (k.model() == -1)
            k.setModel(in.byte() & 1 ? 20 : 110);
        // Offsets run from -8 to 39.
        const qint16 offset = qint16(in.below(48) - 8);
        const bool flag = AddressMap::address(k).dataType() == AddressEntry::dtFlag;
        QueryItemData d;
        // Flag entries are always bound to a single word, never a vector.
        if (flag || in.byte() & 1) {
            words.push_back(in.word());
            d.setWord(&words.back());
        } else {
            vectors.emplace_back(1 + in.below(20), quint16(0));
            for (quint16 &w : vectors.back())
                w = in.word();
            d.setVector(&vectors.back());
        }
        // owned keeps the items alive until the function returns; items holds plain pointers that
        // can be sorted.
        owned.emplace_back(new BindItem(k, d, offset));
        items << owned.back().get();
    }
    // Sorting by the protocol's own order puts neighbouring addresses together, which the greedy
    // merge below relies on.
    std::sort(items.begin(), items.end(), protocol == dev::Orvex ? BindItem::orvexLess : BindItem::addressLess);

    const int limit = limitOf(in);
    int i = 0;
    while (i < items.count()) {
        BindItem run;
        // The first item must always join an empty run; further items are taken until one is
        // refused.
        check(run.merge(items[i], limit), "first item taken");
        ++i;
        while (i < items.count() && run.merge(items[i], limit))
            ++i;
        const QList<BindItem *> merged = run.mergedItems();
        QueryItemData &data = run.data();
        check(data.isValid(), "merged data");

        const AddressEntry &e = run.addressEntry();
        const MbAddressEntry *mb = dynamic_cast<const MbAddressEntry *>(&e);
        const bool packedBits = mb && mb->registerKind() == MbAddressEntry::Coil;
        const bool bits = e.dataType() == AddressEntry::dtFlag;
        const bool flags = data.type() == QueryItemData::Flags;
        check(flags == (bits && protocol == dev::Orvex), "flag data only for Orvex flags");
        if (!flags) {
            int size = 0;
            for (const BindItem *m : merged)
                size += m->data().numberOfPoints();
            check(size == data.numberOfPoints(), "merged size is the sum of the items");
            // A lone item may be larger than the limit, but a run of several may not.
            check(merged.count() == 1 || size <= limit, "run within the limit");
        }

        // Byte forms of the request.
        if (protocol == dev::Modbus) {
            check(data.toModbusBytes().count() == 2 * data.wordCount(), "modbus bytes");
            if (packedBits && data.wordCount() == 1)
                check(data.toModbusCoilBytes().count() == 2, "coil bytes");
        } else {
            // Sometimes fills the holes in merged flag data with flags drawn from the input;
            // afterwards no holes may remain.
            if (flags && (in.byte() & 1)) {
                FlagVector device(data.pf()->startAddress());
                device.applyByteArray(in.bytes(data.byteCount()), dev::Orvex);
                QueryItemData dd;
                dd.setFlags(&device);
                data.fillHolesWith(dd);
                check(!data.pf()->hasHoles(), "holes filled");
            }
            check(data.toOrvexBytes().count() == data.byteCount(), "orvex bytes");
        }

        // The answer: the right length, or now and then a wrong one.
        int len;
        // Expected answer length: Orvex uses its byte count, coils are packed eight to a byte (10
        // coils give 2 bytes), registers take two bytes a word.
        if (protocol == dev::Orvex)
            len = data.byteCount();
        else if (packedBits)
            len = (data.wordCount() + 7) / 8;
        else
            len = 2 * data.wordCount();
        // One answer in eight, when the drawn byte is divisible by 8, gets a drawn length from 0
        // to 2·len+2.
        const bool rightLength = (in.byte() % 8) != 0;
        if (!rightLength)
            len = in.below(2 * len + 3);
        const QByteArray answer = in.bytes(len);
        // The expected length is computed again, so a drawn length that happens to match counts as
        // fitting.
        const bool fits = (protocol == dev::Orvex ? data.byteCount() : packedBits ? (data.wordCount() + 7) / 8
                                                                                 : 2 * data.wordCount()) == len;

        // Records each caller's words before applying, to check afterwards that lengths are
        // unchanged.
        std::vector<QVector<quint16>> before;
        for (const BindItem *m : merged)
            before.push_back(m->data().pv() ? *m->data().pv() : QVector<quint16>(1, *m->data().pw()));
        const int runAddr = run.absoluteAddress();
        const QVector<quint16> mergedBefore = data.pv() ? *data.pv() : QVector<quint16>();
        const FlagVector flagsBefore = data.pf() ? *data.pf() : FlagVector();
        // Coil answers go through the packed-bit decoder, all others through applyResults.
        const bool applied = packedBits ? data.applyModbusBits(answer) : data.applyResults(answer, protocol);
        check(applied == fits, "answer taken exactly when it fits");
        if (!applied) {
            check(data.pv() ? *data.pv() == mergedBefore : *data.pf() == flagsBefore, "a rejected answer changes nothing");
        }
        run.separate();
        check(run.mergedItems().isEmpty(), "separate forgets the items");

        // rel is the item's word offset from the run's first address and indexes into the answer.
        for (int m = 0; m < merged.count(); ++m) {
            const BindItem *item = merged[m];
            const QVector<quint16> got = item->data().pv() ? *item->data().pv() : QVector<quint16>(1, *item->data().pw());
            check(got.count() == before[size_t(m)].count(), "caller's vector keeps its length");
            if (!applied)
                continue;
            const AddressEntry &ie = item->addressEntry();
            const int rel = int(item->absoluteAddress()) - runAddr;
            for (int w = 0; w < got.count(); ++w) {
                quint16 want;
                if (flags) {
                    const OvxAddressEntry *o = dynamic_cast<const OvxAddressEntry *>(&ie);
                    check(o && rel >= 0 && rel < answer.count(), "flag inside the answer");
                    // Flag items read bit bitNo of answer byte rel.
                    want = (quint8(answer.at(rel)) >> o->bitNo()) & 1;
                } else if (protocol == dev::Orvex) {
                    // Orvex bytes are sign-extended, and a single byte-typed word keeps only the
                    // low eight bits: byte 0xF0 becomes 0xFFF0, then 0x00F0.
                    want = quint16(qint16(qint8(answer.at(rel + w))));
                    if (ie.dataType() == AddressEntry::dtByte && !item->data().pv())
                        want &= 0xFF;
                } else if (packedBits) {
                    // Coil w of the item is bit (rel+w)%8 of byte (rel+w)/8; for example position
                    // 10 is bit 2 of byte 1.
                    want = (quint8(answer.at((rel + w) / 8)) >> ((rel + w) % 8)) & 1;
                } else {
                    // Registers are taken high byte first, and flag-typed entries are reduced to 0
                    // or 1.
                    want = quint16(quint8(answer.at(2 * (rel + w))) << 8 | quint8(answer.at(2 * (rel + w) + 1)));
                    if (bits)
                        want = want ? 1 : 0;
                }
                check(got[w] == want, "caller receives its part of the answer");
            }
        }
    }
}

void flagVectorOps(Input &in)
{
    // The start address runs from -20 to 279; operations are drawn until the input runs out, and
    // after each one the count must stay a whole number of bytes.
    FlagVector f(in.below(300) - 20);
    while (!in.empty()) {
        switch (in.below(7)) {
        case 0: f.resize(in.below(300)); break;
        // Addresses from 3 below the start and bit numbers from -1 to 8 reach just past the
        // vector's valid range.
        case 1: f.setFlag(f.startAddress() + in.below(70) - 3, in.below(10) - 1, in.below(3)); break;
        case 2: (void)f.flag(f.startAddress() + in.below(70) - 3, in.below(10) - 1); break;
        case 3: {
            FlagVector o(f.startAddress());
            // The fill source either matches the vector's count or has a drawn size.
            o.resize(in.byte() & 1 ? f.count() : in.below(64));
            o.replaceHoles(in.byte() & 1);
            f.fillHolesWith(o);
            break;
        }
        case 4: f.applyByteArray(in.bytes(in.below(20)), dev::Orvex); break;
        // Packed Orvex form holds eight flags per byte.
        case 5: check(f.toOrvexArray().count() == f.count() / 8, "packed length"); break;
        default: f.replaceHoles(in.below(2)); break;
        }
        check(f.count() % 8 == 0, "whole bytes");
    }
}

void byteForms(Input &in)
{
    // Up to 63 drawn words, checked through three byte forms.
    QVector<quint16> v(in.below(64));
    for (quint16 &w : v)
        w = in.word();
    QVector<quint16> copy = v;
    QueryItemData d;
    d.setVector(&copy);
    const QByteArray mbBytes = d.toModbusBytes();
    check(mbBytes.count() == 2 * v.count(), "modbus length");
    // Zeroing first means the equality below proves that applyResults wrote every word.
    for (quint16 &w : copy)
        w = 0;
    check(d.applyResults(mbBytes, dev::Modbus), "modbus round trip applies");
    check(copy == v, "modbus round trip");
    const QByteArray ovxBytes = d.toOrvexBytes();
    check(d.applyResults(ovxBytes, dev::Orvex), "orvex round trip applies");
    // An Orvex round trip keeps only the low byte, sign-extended: 0x1280 becomes 0xFF80.
    for (int i = 0; i < v.count(); ++i)
        check(copy[i] == quint16(qint16(qint8(v[i] & 0xFF))), "orvex sign extension");
    // Packed bits of exactly (count+7)/8 bytes must be accepted.
    check(d.applyModbusBits(in.bytes((v.count() + 7) / 8)), "packed bits apply");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    setup();
    Input in(data, size);
    // The first byte picks one of the three checks for this input.
    switch (in.byte() % 3) {
    case 0: mergeAndSeparate(in); break;
    case 1: flagVectorOps(in); break;
    default: byteForms(in); break;
    }
    return 0;
}
