/*
 * Keeps the registry as a function-local static map from key to entry pointer, with the map owning
 * every entry. add stores an entry and its twin. address looks a key up with stepwise relaxed
 * fallbacks, entriesOf scans by protocol, and clear deletes everything. Replacing a key deletes
 * the old entry, and the Registry destructor deletes whatever remains at exit.
 */
#include "tavrocommon/query/addressmap.h"

#include "genTools/errorhandler.h"

#include <QMap>

#include <cstdio>

namespace {

// Built on first use, so that any static initialiser may register entries;
// deletes its entries at process exit.
struct Registry {
    QMap<AddressKey, AddressEntry *> map;
    ~Registry() { clear(); }
    void clear()
    {
        qDeleteAll(map);
        map.clear();
    }
};

Registry &registry()
{
    // Function-local static: it is created on the first call, even when that call comes from
    // another static initialiser.
    static Registry r;
    return r;
}

const AddressEntry *find(const AddressKey &key)
{
    const Registry &r = registry();
    const auto it = r.map.constFind(key);
    return it == r.map.constEnd() ? nullptr : it.value();
}

void put(AddressEntry *entry)
{
    Registry &r = registry();
    auto it = r.map.find(entry->key());
    if (it != r.map.end()) {
        // Replacing deletes the old entry, so any reference to it that address() handed out
        // earlier no longer points to a live object.
        delete it.value();
        it.value() = entry;
    } else {
        r.map.insert(entry->key(), entry);
    }
}

} // namespace

void AddressMap::add(AddressEntry *entry)
{
    if (!GEH_CHECK(entry))
        return;
    // A duplicate key is reported and its description printed, but registration still goes on and
    // put replaces the earlier entry.
    if (find(entry->key())) {
        GEH_SET_LAST_ERROR(QStringLiteral("**** Trying to insert duplicate address error!"), QString());
        GEH_SHOW_LAST_ERROR();
        std::fprintf(stderr, "%s\n", entry->description().toLocal8Bit().constData());
    }
    GEH_ASSERT(!entry->key().isDup());
    entry->mark(QStringLiteral("Original"));
    if (entry->hasDup()) {
        // The twin is stored before the source and marked after storing; when createDup returns
        // null, only the source is registered.
        if (AddressEntry *twin = entry->createDup()) {
            put(twin);
            twin->mark(QStringLiteral("Duplicate"));
        }
    }
    put(entry);
}

const AddressEntry &AddressMap::address(const AddressKey &key)
{
    GEH_ASSERT(key.isFulFilled());
    const AddressEntry *e = find(key);
    // Example: key {1, 5, 0, 3} tries {1, 5, 0, 3}, then loop -1 {1, 5, -1, 3}, then model -1 {1,
    // 5, 0, -1}, then both {1, 5, -1, -1}. A step is skipped when its field is already -1.
    if (!e && key.loop() != -1) {
        AddressKey k = key;
        k.setLoop(-1);
        e = find(k);
    }
    if (!e && key.model() != -1) {
        AddressKey k = key;
        k.setModel(-1);
        e = find(k);
    }
    if (!e && key.loop() != -1 && key.model() != -1) {
        AddressKey k = key;
        k.setLoop(-1);
        k.setModel(-1);
        e = find(k);
    }
    if (e)
        return *e;
    GEH_SET_LAST_ERROR(QString::fromUtf8("Ошибка при запросе адреса параметра %1, loop=%2")
                           .arg(key.paramId()).arg(key.loop()),
                       QString());
    GEH_SHOW_LAST_ERROR();
    return InvalidAddressEntry::instance();
}

QList<const AddressEntry *> AddressMap::entriesOf(int protocol)
{
    QList<const AddressEntry *> list;
    const Registry &r = registry();
    for (auto it = r.map.constBegin(); it != r.map.constEnd(); ++it) {
        // Linear scan of the whole map; the result follows the key order, parameter id first, not
        // grouped by loop or model.
        if (it.key().protocol() == protocol)
            list.append(it.value());
    }
    return list;
}

void AddressMap::clear()
{
    registry().clear();
}
