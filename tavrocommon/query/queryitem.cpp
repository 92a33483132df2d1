/*
 * Looks up the item's address entry by key and derives its start register.
 */
#include "tavrocommon/query/queryitem.h"

#include "tavrocommon/query/addressmap.h"

const AddressEntry &QueryItem::addressEntry() const
{
    return AddressMap::address(key);
}

quint16 QueryItem::startAddress() const
{
    return quint16(offset + addressEntry().reg());
}
