/*
 * Fills Modbus registry entries from the three kinds of dictionary row and looks entries up by
 * key. Every row gets a Modbus key with loop and model -1 and no dup flag. The bit row hands a
 * heap copy of itself to AddressMap::add. The register and unlock-word rows go through
 * registerAlias instead, passing reg1 or an empty value.
 */
#include "tavrocommon/query/mbaddressentry.h"

#include "genTools/errorhandler.h"
#include "tavrocommon/query/addressmap.h"
#include "tavrocommon/query/devprotocol.h"

MbAddressEntry::MbAddressEntry(const QVariant &reg0, const QVariant &reg1, DataType dataType, int count,
                               int paramId, const QVariant &min, const QVariant &max, const QVariant &def,
                               const char *description)
{
    m_key = AddressKey(dev::Modbus, paramId, -1, -1, false);
    // With no first-loop register, the register stays 0 and the entry is marked second-loop only.
    m_reg = reg0.isValid() ? quint16(reg0.toUInt()) : 0;
    m_dataType = dataType;
    m_min = min;
    m_max = max;
    m_default = def;
    m_description = QString::fromUtf8(description);
    m_registerKind = HoldingRegister;
    m_count = quint16(count);
    m_group = 0;
    setSecondLoopOnly(!reg0.isValid());
    registerAlias(paramId, reg1, dev::Modbus, -1);
}

MbAddressEntry::MbAddressEntry(quint16 reg, int paramId, bool readOnly, const char *description)
{
    m_key = AddressKey(dev::Modbus, paramId, -1, -1, false);
    m_reg = reg;
    m_dataType = dtFlag;
    m_description = QString::fromUtf8(description);
    m_registerKind = readOnly ? ReadOnlyBit : Coil;
    m_group = 11;
    m_count = 1;
    AddressMap::add(clone());
}

MbAddressEntry::MbAddressEntry(UnlockWordRowTag, quint16 reg, int paramId, const char *description)
{
    m_key = AddressKey(dev::Modbus, paramId, -1, -1, false);
    m_reg = reg;
    m_dataType = dtWord;
    m_description = QString::fromUtf8(description);
    m_registerKind = HoldingRegister;
    m_count = 1;
    m_group = 0;
    setUnlockWordValues(true);
    registerAlias(paramId, QVariant(), dev::Modbus, -1);
}

int MbAddressEntry::requestLimit(QueryKind kind, int registerLimit) const
{
    // Every other kind, and a coil read, keeps the caller's register limit.
    if (m_registerKind == Coil && kind == QueryKind::Write)
        return 1;
    return registerLimit;
}

MbAddressEntry MbAddressEntry::get(const AddressKey &key)
{
    AddressKey k = key;
    k.setProtocol(dev::Modbus);
    // The registry answer is cast to a Modbus entry; any other entry type fails the cast and
    // yields a blank entry.
    const MbAddressEntry *x = dynamic_cast<const MbAddressEntry *>(&AddressMap::address(k));
    if (!GEH_CHECK(x))
        return MbAddressEntry();
    return *x;
}
