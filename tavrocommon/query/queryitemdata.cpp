/*
 * Holds a query's data as a shared, typed pointer to a word, a word vector or a flag vector, and
 * converts it between the caller's variables and wire bytes. Copies share one Private, and each
 * setter swaps in a new one, so a copy made earlier keeps the old target. merge builds an owned
 * combined copy from the bound items. toModbusBytes, toModbusCoilBytes and toOrvexBytes encode it
 * for sending, applyResults and applyModbusBits decode an answer into it, and separateTo then
 * hands each item its part back from the end. A bound variant, when set, also receives each stored
 * value as ints.
 */
#include "tavrocommon/query/queryitemdata.h"

#include "genTools/errorhandler.h"
#include "tavrocommon/query/binditem.h"
#include "tavrocommon/query/devprotocol.h"
#include "tavrocommon/query/ovxaddressentry.h"

#include <QSharedData>
#include <QVariantList>

// The shared state: target is an untyped pointer whose real type is given by type, and var, when
// set, is a variant that also receives each stored result.
struct QueryItemData::Private : QSharedData {
    Type type = Invalid;
    void *target = nullptr;
    bool owned = false;
    QVariant *var = nullptr;

    // Only an owned target is deleted, cast back by its type; type is set only by the setters in
    // this file, so an owned target has a known type.
    ~Private()
    {
        if (!owned)
            return;
        switch (type) {
        case Word: delete static_cast<quint16 *>(target); break;
        case Vector: delete static_cast<QVector<quint16> *>(target); break;
        case Flags: delete static_cast<FlagVector *>(target); break;
        default: GEH_ASSERT(0); break;
        }
    }
};

namespace {

// Reads an Orvex byte as signed: 0xFE becomes -2, which is stored in a word as 0xFFFE.
qint16 signExtend(char c)
{
    return qint16(qint8(c));
}

// Gives the bound variant the signed 16-bit value of each word: 0xFFFF becomes -1.
QVariantList toIntList(const QVector<quint16> &v)
{
    QVariantList list;
    list.reserve(v.count());
    for (quint16 w : v)
        list.append(int(qint16(w)));
    return list;
}

// The bit number of an Orvex flag entry; any other entry type fails the check and gives bit 0.
int bitNoOf(const AddressEntry &e)
{
    const OvxAddressEntry *o = dynamic_cast<const OvxAddressEntry *>(&e);
    if (!GEH_CHECK(o))
        return 0;
    return o->bitNo();
}

} // namespace

QueryItemData::QueryItemData() = default;
QueryItemData::~QueryItemData() = default;
QueryItemData::QueryItemData(const QueryItemData &) = default;
QueryItemData &QueryItemData::operator=(const QueryItemData &) = default;

// Each setter points d at a new Private instead of changing the shared one, so other copies keep
// the previous target and ownership.
void QueryItemData::setWord(quint16 *p, bool owned)
{
    d = new Private;
    d->type = Word;
    d->target = p;
    d->owned = owned;
}

void QueryItemData::setVector(QVector<quint16> *p, bool owned)
{
    d = new Private;
    d->type = Vector;
    d->target = p;
    d->owned = owned;
}

void QueryItemData::setFlags(FlagVector *p, bool owned)
{
    d = new Private;
    d->type = Flags;
    d->target = p;
    d->owned = owned;
}

// Needs existing data: a variant set on an empty handle is dropped.
void QueryItemData::setVariableForApply(QVariant *var)
{
    if (GEH_CHECK(isValid()))
        d->var = var;
}

QueryItemData::Type QueryItemData::type() const
{
    if (!GEH_CHECK(isValid()))
        return Invalid;
    return d->type;
}

// pw, pv and pf return null unless the data has that type, so the code below uses them as type
// tests.
quint16 *QueryItemData::pw() const
{
    return d && d->type == Word ? static_cast<quint16 *>(d->target) : nullptr;
}

QVector<quint16> *QueryItemData::pv() const
{
    return d && d->type == Vector ? static_cast<QVector<quint16> *>(d->target) : nullptr;
}

FlagVector *QueryItemData::pf() const
{
    return d && d->type == Flags ? static_cast<FlagVector *>(d->target) : nullptr;
}

// Flags and empty data have no point count here: they fail the assertion and give 0.
int QueryItemData::numberOfPoints() const
{
    if (pw())
        return 1;
    if (pv())
        return pv()->count();
    GEH_ASSERT(0);
    return 0;
}

int QueryItemData::wordCount() const
{
    return numberOfPoints();
}

// 16 flags make 2 bytes; a word or vector gives one byte per word, since Orvex sends only the low
// byte.
int QueryItemData::byteCount() const
{
    if (pf())
        return pf()->count() / 8;
    return numberOfPoints();
}

// High byte first: the word 0x1234 gives the bytes 12 34. Flags use the flag vector's own Modbus
// form.
QByteArray QueryItemData::toModbusBytes() const
{
    QByteArray out;
    if (quint16 *w = pw()) {
        out.append(char(*w >> 8));
        out.append(char(*w & 0xFF));
    } else if (QVector<quint16> *v = pv()) {
        out.reserve(v->count() * 2);
        for (quint16 x : qAsConst(*v)) {
            out.append(char(x >> 8));
            out.append(char(x & 0xFF));
        }
    } else if (FlagVector *f = pf()) {
        out = f->toModbusArray();
    } else {
        GEH_ASSERT(isValid());
    }
    return out;
}

// Takes the single word from either a word or a one-element vector; any other count gives an empty
// result.
QByteArray QueryItemData::toModbusCoilBytes() const
{
    if (!GEH_CHECK(wordCount() == 1))
        return QByteArray();
    const quint16 w = pw() ? *pw() : pv()->at(0);
    return w ? QByteArray("\xFF\x00", 2) : QByteArray(2, '\0');
}

// Only the low byte of each word is sent, so 0x1234 gives 34.
QByteArray QueryItemData::toOrvexBytes() const
{
    QByteArray out;
    if (quint16 *w = pw()) {
        out.append(char(*w & 0xFF));
    } else if (QVector<quint16> *v = pv()) {
        out.reserve(v->count());
        for (quint16 x : qAsConst(*v))
            out.append(char(x & 0xFF));
    } else if (FlagVector *f = pf()) {
        out = f->toOrvexArray();
    } else {
        GEH_ASSERT(isValid());
    }
    return out;
}

// The answer length must fit the target exactly: a Modbus vector of n words needs 2n bytes, an
// Orvex one n bytes, a word 2 or 1 bytes, and flags one byte per 8 flags. Orvex bytes are
// sign-extended, so 0xFE stores 0xFFFE.
bool QueryItemData::applyResults(const QByteArray &x, int protocol)
{
    if (!GEH_CHECK(isValid()))
        return false;
    const QByteArray &v = x;
    if (QVector<quint16> *vec = pv()) {
        if (protocol == dev::Modbus) {
            if (!GEH_CHECK(v.count() % 2 == 0) || !GEH_CHECK(v.count() == 2 * pv()->count()))
                return false;
            // Bytes 12 34 at positions 2i and 2i + 1 give word i = 0x1234.
            for (int i = 0; i < vec->count(); ++i)
                (*vec)[i] = quint16(quint8(x.at(2 * i)) << 8 | quint8(x.at(2 * i + 1)));
        } else {
            if (!GEH_CHECK(pv()->count() == x.count()))
                return false;
            for (int i = 0; i < vec->count(); ++i)
                (*vec)[i] = quint16(signExtend(x.at(i)));
        }
        // The variant gets signed ints, so 0xFFFE reaches it as -2.
        if (d->var)
            *d->var = toIntList(*vec);
        return true;
    }
    if (FlagVector *f = pf()) {
        if (!GEH_CHECK(x.count() * 8 == f->count()))
            return false;
        f->applyByteArray(x, protocol);
        return protocol == dev::Orvex;
    }
    if (quint16 *w = pw()) {
        if (protocol == dev::Modbus) {
            if (!GEH_CHECK(v.count() == 2))
                return false;
            *w = quint16(quint8(x.at(0)) << 8 | quint8(x.at(1)));
        } else {
            if (!GEH_CHECK(x.count() == 1))
                return false;
            *w = quint16(signExtend(x.at(0)));
        }
        if (d->var)
            *d->var = int(qint16(*w));
        return true;
    }
    GEH_ASSERT(0);
    return false;
}

// With 10 words the answer holds (10 + 7) / 8 = 2 bytes, and word 9 is bit 1 of byte 1; each word
// ends as 0 or 1.
bool QueryItemData::applyModbusBits(const QByteArray &x)
{
    if (!GEH_CHECK(isValid()))
        return false;
    if (!pw() && !pv()) {
        GEH_ASSERT(0);
        return false;
    }
    const int n = wordCount();
    if (!GEH_CHECK(x.count() == (n + 7) / 8))
        return false;
    auto bit = [&x](int i) { return quint16((quint8(x.at(i / 8)) >> (i % 8)) & 1); };
    if (quint16 *w = pw()) {
        *w = bit(0);
        if (d->var)
            *d->var = int(*w);
    } else {
        QVector<quint16> *vec = pv();
        for (int i = 0; i < n; ++i)
            (*vec)[i] = bit(i);
        if (d->var)
            *d->var = toIntList(*vec);
    }
    return true;
}

// A bound variant takes the value as given and the word is left untouched; otherwise only a word
// or a one-element vector accepts it.
void QueryItemData::applyResultsFromVar(const QVariant &x)
{
    if (!GEH_CHECK(isValid()))
        return;
    if (d->var) {
        *d->var = x;
        return;
    }
    if (!GEH_CHECK(d->type == QueryItemData::Word || (d->type == QueryItemData::Vector && pv() && pv()->count() == 1)))
        return;
    if (!GEH_CHECK(x.isValid()))
        return;
    // Truncated to 16 bits: -1 stores 0xFFFF.
    const quint16 w = quint16(x.toInt());
    if (pw())
        *pw() = w;
    else
        (*pv())[0] = w;
}

// Both this and q must hold flags; anything else fails the check and nothing changes.
void QueryItemData::fillHolesWith(const QueryItemData &q)
{
    if (!GEH_CHECK(pf() && q.pf()))
        return;
    pf()->fillHolesWith(*q.pf());
}

// The bound item must carry data. Its entry's data type and its key's protocol choose the combined
// form.
void QueryItemData::merge(const BindItem &v)
{
    const QueryItemData &vd = v.data();
    if (!GEH_CHECK(vd.isValid()))
        return;
    const AddressEntry &e = v.addressEntry();
    const int protocol = v.key().protocol();

    // The first item decides the combined type. After it, a vector grows only by words, and flags
    // take only Orvex flag words.
    if (!isValid()) {
        if (e.dataType() == AddressEntry::dtFlag && protocol == dev::Orvex) {
            if (!GEH_CHECK(vd.type() == QueryItemData::Word))
                return;
            // The flag vector is anchored at this first flag's absolute address; the caller's word
            // is read, with non-zero meaning set.
            FlagVector *f = new FlagVector(v.absoluteAddress());
            setFlags(f, true);
            f->setFlag(v.absoluteAddress(), bitNoOf(e), *vd.pw() ? FlagVector::Set : FlagVector::Clear);
            return;
        }
        // Words of either protocol, and the bits of Modbus (one word per bit).
        if (!GEH_CHECK(vd.type() == QueryItemData::Vector || vd.type() == QueryItemData::Word))
            return;
        // The words are copied into a new owned vector, so filling the combined data never writes
        // to the first caller's variable.
        setVector(vd.pv() ? new QVector<quint16>(*vd.pv()) : new QVector<quint16>(1, *vd.pw()), true);
        return;
    }

    // Appending keeps the items in merge order, which separateTo depends on when it takes each
    // item's part from the end.
    if (QVector<quint16> *vec = pv()) {
        if (vd.pv())
            *vec += *vd.pv();
        else if (vd.pw())
            vec->append(*vd.pw());
        else
            GEH_ASSERT(vd.type() == QueryItemData::Vector || vd.type() == QueryItemData::Word);
        return;
    }
    // A flag item must be an Orvex word; it sets or clears its bit at its own absolute address.
    if (FlagVector *f = pf()) {
        if (!GEH_CHECK(vd.type() == QueryItemData::Word))
            return;
        if (protocol != dev::Orvex) {
            GEH_ASSERT(0);
            return;
        }
        f->setFlag(v.absoluteAddress(), bitNoOf(e), *vd.pw() ? FlagVector::Set : FlagVector::Clear);
        return;
    }
    GEH_ASSERT(0);
}

// Takes v's part from the end and shrinks this data, so items must be separated in the reverse of
// their merge order. Example: 5 combined words and a 2-word target give pos 3; the target gets
// words 3 and 4, and 3 words remain.
void QueryItemData::separateTo(const BindItem &v)
{
    const QueryItemData &vd = v.data();
    if (!GEH_CHECK(d && vd.d))
        return;
    const AddressEntry &e = v.addressEntry();
    const int protocol = v.key().protocol();

    if (QVector<quint16> *vec = pv()) {
        if (QVector<quint16> *target = vd.pv()) {
            const int pos = vec->count() - target->count();
            if (!GEH_CHECK(pos >= 0)) {
                // Less left than the item needs: leave the caller's value alone.
                vec->clear();
                return;
            }
            *target = vec->mid(pos);
            vec->resize(pos);
            // Modbus bits that were read as registers become 1 when non-zero, so the caller sees 0
            // or 1.
            if (protocol == dev::Modbus && e.dataType() == AddressEntry::dtFlag) {
                for (quint16 &w : *target)
                    w = w ? 1 : 0;
            }
            if (vd.d->var)
                *vd.d->var = toIntList(*target);
        } else if (quint16 *w = vd.pw()) {
            // An empty vector leaves the caller's word alone.
            if (!GEH_CHECK(vec->count()))
                return;
            *w = vec->takeLast();
            if (protocol == dev::Modbus && e.dataType() == AddressEntry::dtFlag)
                *w = *w ? 1 : 0;
            if (vd.d->var)
                *vd.d->var = int(qint16(*w));
            // An Orvex byte keeps only its low byte in the word: a sign-extended 0xFFFE becomes
            // 0x00FE.
            if (protocol == dev::Orvex && e.dataType() == AddressEntry::dtByte)
                *w &= 0xFF;
        } else {
            GEH_ASSERT(vd.type() == QueryItemData::Vector || vd.type() == QueryItemData::Word);
        }
        return;
    }
    if (FlagVector *f = pf()) {
        quint16 *w = vd.pw();
        if (!GEH_CHECK(w))
            return;
        if (protocol != dev::Orvex) {
            GEH_ASSERT(0);
            return;
        }
        // The flag is looked up by the item's absolute address and bit number, the same pair that
        // merge used to store it.
        const int flag = f->flag(v.absoluteAddress(), bitNoOf(e));
        // A flag that the answer did not cover leaves the caller's value alone.
        if (!GEH_CHECK(flag != FlagVector::Hole))
            return;
        *w = flag == FlagVector::Set ? 1 : 0;
        if (vd.d->var)
            *vd.d->var = int(*w);
        return;
    }
    GEH_ASSERT(0);
}
