#ifndef TAVROCOMMON_BINDITEM_H
#define TAVROCOMMON_BINDITEM_H

#include "tavrocommon/query/addresskey.h"
#include "tavrocommon/query/queryitemdata.h"

#include <QList>

class AddressEntry;

// One variable bound to a query: its key, its data and an offset added to the
// register (Orvex: byte address) of the key's entry. A bound item without
// data serves as merge target: it takes neighbouring bound items with
// merge(), is sent as one request and, after a read, hands the answer back
// to them with separate().
//
// Use by a protocol query:
//   sort the bound items (addressLess for Modbus, orvexLess for Orvex);
//   BindItem run;                       // empty merge target
//   while (i < n && run.merge(items[i], limit)) ++i;   // first one always taken
//   send run.data() for run.key() at run.absoluteAddress();
//   after a read: run.data().applyResults(answer, protocol); run.separate();
class BindItem {
public:
    // An empty merge target: key {0, 0, -1, -1}, no data.
    BindItem() = default;
    BindItem(int protocol, int paramId, int loop, int model, bool dup, const QueryItemData &data, qint16 offset = 0);
    BindItem(const AddressKey &key, const QueryItemData &data, qint16 offset = 0);
    virtual ~BindItem();

    const AddressKey &key() const { return m_key; }
    void setKey(const AddressKey &key) { m_key = key; }
    const QueryItemData &data() const { return m_data; }
    QueryItemData &data() { return m_data; }
    void setData(const QueryItemData &data) { m_data = data; }
    qint16 offset() const { return m_offset; }
    void setOffset(qint16 offset) { m_offset = offset; }
    // Items merged into this one (not owned), in merge order.
    const QList<BindItem *> &mergedItems() const { return m_merged; }

    // The registry entry of the key (looked up once per key; a miss shows its
    // message once and yields the InvalidAddressEntry).
    const AddressEntry &addressEntry() const;
    // Entry register + offset, 16-bit. For Orvex the byte address.
    quint16 absoluteAddress() const;

    // Takes v into this request when it fits; returns whether it did.
    // The first item is always taken (an oversized one with an assertion and
    // a WARNING record). A further item must lie in the same address space
    // (Orvex memory kind, Modbus register kind), be of the same kind (flag
    // items only with flags), follow the run without a gap (Orvex flags: at
    // most one byte beyond it, the byte between staying holes), and keep the
    // run within maxLen (Orvex bytes, else registers or bits).
    bool merge(BindItem *v, int maxLen);
    // Hands the data back to the merged items, last first, and forgets them.
    void separate();

    // Sort orders before merging. Modbus: by absolute address.
    static bool addressLess(const BindItem *a, const BindItem *b);
    // Orvex: by memory kind, then absolute address, then (two flags) bit number.
    static bool orvexLess(const BindItem *a, const BindItem *b);

private:
    AddressKey m_key;
    QueryItemData m_data;
    qint16 m_offset = 0;
    QList<BindItem *> m_merged;
    mutable const AddressEntry *m_entry = nullptr;
    mutable AddressKey m_entryKey;
};

#endif
