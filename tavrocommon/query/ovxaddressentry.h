#ifndef TAVROCOMMON_OVXADDRESSENTRY_H
#define TAVROCOMMON_OVXADDRESSENTRY_H

#include "tavrocommon/query/addressentry.h"

// One Orvex variable: a byte (or run of bytes, or one bit of a byte) at an
// 8-bit address in one of the four memory kinds of the controller.
class OvxAddressEntry : public AddressEntry {
public:
    enum MemoryKind { Nvl = 0, Mcs = 1, SNvl = 2, Emcs = 3 };

    // A blank entry (key {0, 0, -1, -1}, no bit number).
    OvxAddressEntry() = default;
    // Bit row: bit bitNo (0..7) of the byte at addr; addr empty for a variable
    // of the second loop only, addr1 empty when not per loop.
    OvxAddressEntry(int model, int memKind, const QVariant &addr, const QVariant &addr1, const QVariant &bitNo,
                    int paramId, const char *description);
    // Value row.
    OvxAddressEntry(int model, int memKind, const QVariant &addr, const QVariant &addr1, DataType dataType,
                    int paramId, const char *description);

    AddressEntry *clone() const override { return new OvxAddressEntry(*this); }
    // Memory kind 1 at 24, 25, 27, 28 and memory kind 2 at 1..14 have twins.
    bool hasDup() const override;
    // The twin: memory kind 1 bytes 24, 25, 27, 28 live again in memory kind 0
    // at 85, 86, 106, 107; memory kind 2 bytes in memory kind 3 at the same address.
    AddressEntry *createDup() const override;

    int memKind() const { return m_memKind; }
    // Bit number of a flag entry (assertion when the entry has none).
    int bitNo() const;
    bool hasBitNo() const { return m_bitNo.isValid(); }

    // Copy of the Orvex entry for the key; a blank entry, after an assertion, when there is none.
    static OvxAddressEntry get(const AddressKey &key);

private:
    int m_memKind = 0;
    QVariant m_bitNo;
};

#endif
