#ifndef TAVROCOMMON_ADDRESSMAP_H
#define TAVROCOMMON_ADDRESSMAP_H

#include "tavrocommon/query/addressentry.h"

#include <QList>

// The process-wide address registry: every device variable by key. It is
// filled by the parameter dictionaries during static initialisation and only
// read afterwards, from any thread, without a lock.
class AddressMap {
public:
    // Registers the entry (ownership passes) and, when it has one, its twin.
    // A second entry under an existing key is reported and replaces the first.
    static void add(AddressEntry *entry);

    // The entry for a key, relaxing the key in this order when nothing is
    // registered under it: loop -1; model -1 (loop as asked); loop and model
    // -1. Protocol and twin flag are never relaxed. A miss shows
    // "Ошибка при запросе адреса параметра %1, loop=%2" once and yields the
    // InvalidAddressEntry. The reference stays valid for the whole run.
    static const AddressEntry &address(const AddressKey &key);

    // All entries of one protocol, in key order.
    static QList<const AddressEntry *> entriesOf(int protocol);

    // Deletes every entry.
    static void clear();
};

#endif
