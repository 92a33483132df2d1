/*
 * Base behaviour of an address-map entry. The value bounds can be forced to the unlock word.
 * Helpers split or print the register plus an offset. Registration adds clones of the entry to the
 * address map under one or two loop keys.
 */
#include "tavrocommon/query/addressentry.h"

#include "genTools/errorhandler.h"
#include "tavrocommon/query/addressmap.h"
#include "tavrocommon/query/unlockword.h"

#include <mutex>

AddressEntry::~AddressEntry() = default;

void AddressEntry::mark(const QString &) {}

AddressEntry *AddressEntry::createDup() const
{
    GEH_ASSERT(0);
    return nullptr;
}

QVariant AddressEntry::minValue() const
{
    // With unlock-word values set, min, max and default all equal the unlock word, so that word is
    // the only value in range.
    return m_unlockWordValues ? QVariant(int(modbusUnlockWord())) : m_min;
}

QVariant AddressEntry::maxValue() const
{
    return m_unlockWordValues ? QVariant(int(modbusUnlockWord())) : m_max;
}

QVariant AddressEntry::defaultValue() const
{
    return m_unlockWordValues ? QVariant(int(modbusUnlockWord())) : m_default;
}

quint8 AddressEntry::highByte(qint16 offset) const
{
    // The offset is added in 16 bits with wrap-around; register 0xFFFF with offset 1 gives 0 for
    // both the high and the low byte.
    return quint8(quint16(m_reg + offset) >> 8);
}

quint8 AddressEntry::lowByte(qint16 offset) const
{
    return quint8(quint16(m_reg + offset) & 0xFF);
}

QString AddressEntry::hexText(qint16 offset) const
{
    // Four upper-case hex digits; register 0x12 with offset 2 gives 0x0014.
    return QStringLiteral("0x") + QString::number(quint16(m_reg + offset), 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

void AddressEntry::registerAlias(int paramId, const QVariant &reg1, int protocol, int model)
{
    m_key.setParamId(paramId);
    m_key.setProtocol(protocol);
    m_key.setDup(false);
    m_key.setModel(model);
    // With a second register, this entry takes loop 0 and a clone holding reg1 takes loop 1;
    // without one, the entry is stored for loop -1. The map always receives clones, never this
    // object itself.
    if (reg1.isValid()) {
        m_key.setLoop(0);
        AddressEntry *second = clone();
        second->m_reg = quint16(reg1.toUInt());
        second->m_key = AddressKey(protocol, paramId, 1, model, false);
        AddressMap::add(second);
        // A variable of the second loop only has no loop-0 register: it gets
        // no loop-0 entry, so that a loop-0 lookup fails instead of naming
        // register 0.
        if (m_secondLoopOnly)
            return;
    } else {
        GEH_ASSERT(!m_secondLoopOnly);
        m_key.setLoop(-1);
    }
    AddressMap::add(clone());
}

const InvalidAddressEntry &InvalidAddressEntry::instance()
{
    static const InvalidAddressEntry e;
    return e;
}
