#ifndef TAVROCOMMON_QUERYITEM_H
#define TAVROCOMMON_QUERYITEM_H

#include "tavrocommon/query/addresskey.h"
#include "tavrocommon/query/querykind.h"
#include "tavrocommon/query/queryitemdata.h"

class AddressEntry;

// One request as a protocol query sends it: the (merged) data, the key and
// offset that give its start address, what it does, the device's network
// address and, for Modbus, the function code.
class QueryItem {
public:
    QueryItemData data;
    AddressKey key;
    qint16 offset = 0;
    QueryKind kind = QueryKind::Read;
    // Device network address: a Modbus device number, or (modbusAddress
    // false) the two-byte Orvex identifier.
    bool modbusAddress = true;
    quint16 deviceAddress = 0;
    // Modbus function code; 0 when none applies.
    int function = 0;

    const AddressEntry &addressEntry() const;
    // Entry register + offset, 16-bit.
    quint16 startAddress() const;
};

#endif
