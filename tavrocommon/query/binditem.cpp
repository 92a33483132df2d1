/*
 * A bind item pairs a registry key with the caller's data binding and an address offset. merge
 * lets one item absorb a run of contiguous items of matching kind, so they share one request, and
 * separate hands the parts back. The address entry for the key is cached and looked up again only
 * when the key changes. addressLess and orvexLess order items by absolute address; orvexLess first
 * compares memory kind and, for two flags at the same address, compares bit number.
 */
#include "tavrocommon/query/binditem.h"

#include "genTools/errorhandler.h"
#include "tavrocommon/query/addressmap.h"
#include "tavrocommon/query/devprotocol.h"
#include "tavrocommon/query/mbaddressentry.h"
#include "tavrocommon/query/ovxaddressentry.h"

BindItem::BindItem(int protocol, int paramId, int loop, int model, bool dup, const QueryItemData &data, qint16 offset)
    : m_key(protocol, paramId, loop, model, dup), m_data(data), m_offset(offset)
{
}

BindItem::BindItem(const AddressKey &key, const QueryItemData &data, qint16 offset)
    : m_key(key), m_data(data), m_offset(offset)
{
}

BindItem::~BindItem() = default;

const AddressEntry &BindItem::addressEntry() const
{
    // The registry does not change after start-up, so an entry found for a
    // key stays right until the key changes.
    if (!m_entry || m_entryKey != m_key) {
        m_entry = &AddressMap::address(m_key);
        m_entryKey = m_key;
    }
    return *m_entry;
}

quint16 BindItem::absoluteAddress() const
{
    // The sum wraps to 16 bits: offset 2 on register 0xFFFF gives 0x0001.
    return quint16(m_offset + addressEntry().reg());
}

namespace {

int memKindOf(const AddressEntry &e)
{
    // A non-Orvex entry yields -1, so two such entries compare as the same memory kind.
    const OvxAddressEntry *o = dynamic_cast<const OvxAddressEntry *>(&e);
    return o ? o->memKind() : -1;
}

int registerKindOf(const AddressEntry &e)
{
    const MbAddressEntry *m = dynamic_cast<const MbAddressEntry *>(&e);
    return m ? m->registerKind() : -1;
}

int bitNoOf(const AddressEntry &e)
{
    const OvxAddressEntry *o = dynamic_cast<const OvxAddressEntry *>(&e);
    return o && o->hasBitNo() ? o->bitNo() : -1;
}

} // namespace

bool BindItem::merge(BindItem *v, int maxLen)
{
    if (!GEH_CHECK(v) || !GEH_CHECK(v->data().isValid()))
        return false;
    const bool orvex = v->key().protocol() == dev::Orvex;

    // The first item lends its key and offset to this one, which then stands for the combined
    // request; a first item without valid data is still accepted.
    if (m_merged.isEmpty()) {
        m_key = v->key();
        m_offset = v->offset();
        m_data.merge(*v);
        m_merged.append(v);
        if (!m_data.isValid())
            return true;
        const int size = orvex ? m_data.byteCount() : m_data.wordCount();
        // An oversized first item is asserted and warned about, but it is still accepted.
        if (size > maxLen) {
            GEH_ASSERT(size <= maxLen);
            GEH_WARNING(QStringLiteral("size=%1 at %2").arg(size).arg(addressEntry().hexText(m_offset)), QString());
        }
        return true;
    }

    // A first item that gave no data (a vector bound to a flag) takes nothing more.
    if (!m_data.isValid())
        return false;
    const AddressEntry &te = addressEntry();
    const AddressEntry &ve = v->addressEntry();
    if (te.isInvalid() || ve.isInvalid() || v->key().protocol() != m_key.protocol())
        return false;
    const bool vFlag = ve.dataType() == AddressEntry::dtFlag;
    if (orvex) {
        if (memKindOf(te) != memKindOf(ve))
            return false;
        if (vFlag != (m_data.type() == QueryItemData::Flags))
            return false;
    } else {
        // Modbus: bits only with bits of the same register kind, registers
        // only with registers.
        if (registerKindOf(te) != registerKindOf(ve))
            return false;
        if (vFlag != (te.dataType() == AddressEntry::dtFlag))
            return false;
    }

    const int tAddr = absoluteAddress();
    const int vAddr = v->absoluteAddress();
    // An Orvex flag must be bound to a word and must not start before this item. Example: with a
    // start of 0x10 and 2 bytes, flag addresses 0x10 to 0x13 are accepted, provided vAddr + 1 -
    // 0x10 stays within maxLen.
    if (orvex && vFlag) {
        if (v->data().type() != QueryItemData::Word)
            return false;
        if (!GEH_CHECK(tAddr <= vAddr))
            return false;
        if (vAddr > tAddr + m_data.byteCount() + 1)
            return false;
        if (vAddr + 1 - tAddr > maxLen)
            return false;
    } else {
        if (!m_data.pv())
            return false;
        const int vType = v->data().type();
        if (vType != QueryItemData::Word && vType != QueryItemData::Vector)
            return false;
        // Words must follow with no gap. Example: a start of 0x100 holding 4 points accepts only
        // an item at 0x104, and 0x104 plus its points minus 0x100 must not exceed maxLen.
        if (tAddr + m_data.numberOfPoints() != vAddr)
            return false;
        if (vAddr + v->data().numberOfPoints() - tAddr > maxLen)
            return false;
    }
    m_data.merge(*v);
    m_merged.append(v);
    return true;
}

void BindItem::separate()
{
    // Merged items get their parts back in reverse order of merging, and the list is emptied
    // afterwards.
    for (int i = m_merged.count() - 1; i >= 0; --i)
        m_data.separateTo(*m_merged.at(i));
    m_merged.clear();
}

bool BindItem::addressLess(const BindItem *a, const BindItem *b)
{
    return a->absoluteAddress() < b->absoluteAddress();
}

bool BindItem::orvexLess(const BindItem *a, const BindItem *b)
{
    const AddressEntry &ea = a->addressEntry();
    const AddressEntry &eb = b->addressEntry();
    const int ma = memKindOf(ea);
    const int mb = memKindOf(eb);
    if (ma != mb)
        return ma < mb;
    const quint16 aa = a->absoluteAddress();
    const quint16 ab = b->absoluteAddress();
    if (aa != ab)
        return aa < ab;
    // Two flags at the same byte sort by bit number; any other tie compares equal, so the order
    // stays a strict weak ordering.
    if (ea.dataType() == AddressEntry::dtFlag && eb.dataType() == AddressEntry::dtFlag)
        return bitNoOf(ea) < bitNoOf(eb);
    return false;
}
