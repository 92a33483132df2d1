/*
 * Builds the dictionary rows of Orvex variables and derives their twin entries. Each row gets an
 * Orvex key with no loop, an 8-bit address in one memory kind, and either a bit number or a data
 * type; it also registers its per-loop alias. get looks an entry up by key for callers such as
 * cmdCode and the Orvex query.
 */
#include "tavrocommon/query/ovxaddressentry.h"

#include "genTools/errorhandler.h"
#include "tavrocommon/query/addressmap.h"
#include "tavrocommon/query/devprotocol.h"

OvxAddressEntry::OvxAddressEntry(int model, int memKind, const QVariant &addr, const QVariant &addr1,
                                 const QVariant &bitNo, int paramId, const char *description)
{
    m_key = AddressKey(dev::Orvex, paramId, -1, model, false);
    m_memKind = memKind;
    // Addresses are cut to their low byte, so 0x1A5 becomes 0xA5; an empty addr gives 0 here and
    // marks the row as second-loop only.
    m_reg = quint16(addr.toUInt() & 0xFF);
    m_dataType = dtFlag;
    m_description = QString::fromUtf8(description);
    m_bitNo = bitNo;
    GEH_ASSERT(m_bitNo.isValid());
    GEH_ASSERT(m_bitNo.toInt() >= 0 && m_bitNo.toInt() <= 7);
    setSecondLoopOnly(!addr.isValid());
    registerAlias(paramId, addr1.isValid() ? QVariant(addr1.toUInt() & 0xFF) : QVariant(), dev::Orvex, model);
}

OvxAddressEntry::OvxAddressEntry(int model, int memKind, const QVariant &addr, const QVariant &addr1,
                                 DataType dataType, int paramId, const char *description)
{
    m_key = AddressKey(dev::Orvex, paramId, -1, model, false);
    m_memKind = memKind;
    m_reg = quint16(addr.toUInt() & 0xFF);
    m_dataType = dataType;
    m_description = QString::fromUtf8(description);
    setSecondLoopOnly(!addr.isValid());
    registerAlias(paramId, addr1.isValid() ? QVariant(addr1.toUInt() & 0xFF) : QVariant(), dev::Orvex, model);
}

bool OvxAddressEntry::hasDup() const
{
    if (m_memKind == Mcs)
        return m_reg == 24 || m_reg == 25 || m_reg == 27 || m_reg == 28;
    if (m_memKind == SNvl)
        return m_reg >= 1 && m_reg <= 14;
    return false;
}

AddressEntry *OvxAddressEntry::createDup() const
{
    GEH_ASSERT(key().isSource());
    GEH_ASSERT(hasDup());
    // The twin starts as a full copy, so data type, description and bit number carry over; only
    // the key, the memory kind and, for memory kind 1, the address change. For example, SNvl byte
    // 5 becomes Emcs byte 5.
    OvxAddressEntry *twin = new OvxAddressEntry(*this);
    twin->m_key = key().dup();
    if (m_memKind == Mcs) {
        twin->m_memKind = Nvl;
        switch (m_reg) {
        case 24: twin->m_reg = 85; break;
        case 25: twin->m_reg = 86; break;
        case 27: twin->m_reg = 106; break;
        case 28: twin->m_reg = 107; break;
        default: GEH_ASSERT(0); break;
        }
    } else if (m_memKind == SNvl) {
        twin->m_memKind = Emcs;
    } else {
        GEH_ASSERT(0);
    }
    return twin;
}

int OvxAddressEntry::bitNo() const
{
    GEH_ASSERT(m_bitNo.isValid());
    return m_bitNo.toInt();
}

OvxAddressEntry OvxAddressEntry::get(const AddressKey &key)
{
    // A key whose registry entry is of another type fails the check and yields the blank entry.
    const OvxAddressEntry *x = dynamic_cast<const OvxAddressEntry *>(&AddressMap::address(key));
    if (!GEH_CHECK(x))
        return OvxAddressEntry();
    return *x;
}
