#ifndef TAVROCOMMON_MBADDRESSENTRY_H
#define TAVROCOMMON_MBADDRESSENTRY_H

#include "tavrocommon/query/addressentry.h"
#include "tavrocommon/query/querykind.h"

// One Modbus variable.
class MbAddressEntry : public AddressEntry {
public:
    // Register kinds and the functions that serve them.
    enum RegisterKind {
        NoKind = 0,
        ReadOnlyBit = 1,    // read with function 4, one register per bit; never written
        Coil = 2,           // read with function 1 (bit-packed), written with function 5
        InputRegister = 3,  // read with function 4; never written
        HoldingRegister = 4 // read with function 3, written with 6 (one word) or 16
    };
    // Tag of the row that holds the write-unlock word.
    struct UnlockWordRowTag {};
    static constexpr UnlockWordRowTag UnlockWordRow {};

    // A blank entry (key {0, 0, -1, -1}, register kind 0).
    MbAddressEntry() = default;
    // Register row: holding register(s) of one variable; reg0 empty for a
    // variable of the second loop only, reg1 empty when not per loop.
    MbAddressEntry(const QVariant &reg0, const QVariant &reg1, DataType dataType, int count, int paramId,
                   const QVariant &min, const QVariant &max, const QVariant &def, const char *description);
    // Bit row: a read-only bit (kind 1) or a coil (kind 2), for any loop.
    MbAddressEntry(quint16 reg, int paramId, bool readOnly, const char *description);
    // The row of the write-unlock word: one holding register whose limits and
    // default are the unlock word (modbusUnlockWord()).
    MbAddressEntry(UnlockWordRowTag, quint16 reg, int paramId, const char *description);

    AddressEntry *clone() const override { return new MbAddressEntry(*this); }

    int registerKind() const { return m_registerKind; }
    // Display group of the registers list: 11 for bit rows, 0 for register rows.
    int group() const { return m_group; }
    // Number of consecutive registers the variable occupies.
    quint16 count() const { return m_count; }

    // Largest number of variables of this entry's kind that one request of the
    // given kind may carry, given the per-request register limit: a coil write
    // (function 5) carries a single coil.
    int requestLimit(QueryKind kind, int registerLimit) const;

    // Copy of the Modbus entry for the key (protocol forced to Modbus); a
    // blank entry, after an assertion, when there is none.
    static MbAddressEntry get(const AddressKey &key);

private:
    int m_registerKind = NoKind;
    int m_group = 0;
    quint16 m_count = 0;
};

#endif
