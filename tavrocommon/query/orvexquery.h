#ifndef TAVROCOMMON_ORVEXQUERY_H
#define TAVROCOMMON_ORVEXQUERY_H

#include "tavrocommon/query/basequery.h"
#include "tavrocommon/query/binditem.h"
#include "tavrocommon/query/ovxaddressentry.h"

#include <QList>

class QueryItem;

// A variable bound to an Orvex query.
class OrvexBindItem : public BindItem {
public:
    using BindItem::BindItem;
    // The item's Orvex entry (a blank one, after an assertion, when the
    // registry has none; checkKeys refuses such items before they are sent).
    OvxAddressEntry orvexAddressEntry() const;
    // Sort order before merging: memory kind, then byte address, then (two
    // flags of one byte) bit number.
    static bool itemLess(const OrvexBindItem *a, const OrvexBindItem *b);
};

// The exchange with a Tavro controller that speaks Orvex. The bound
// variables are sorted by memory kind and address and neighbours are merged
// into datagrams of up to 16 bytes. A write goes to both copies of the
// variables the controller keeps twice (Mcs bytes mirrored in Nvl, SNvl bytes
// mirrored in EMCS); single flags are written after their byte has been read,
// so the neighbouring flags keep the controller's values. On a Tavro 20 every
// SNvl variable is written in a datagram of its own. The archive is read with
// one request whose long reply is gathered chunk by chunk.
class OrvexQuery : public BaseQuery {
public:
    OrvexQuery(QDevice *device, QueryKind kind, const QString &title);
    ~OrvexQuery() override;

    void bind(int protocol, int paramId, int loop, int model, bool dup, quint16 *word,
              qint16 offset = 0) override;
    void bind(int protocol, int paramId, int loop, int model, bool dup, QVector<quint16> *words,
              int count = -1, qint16 offset = 0) override;
    void repairKeys() override;
    void readArchive() override;
    void processItems() override;
    void clearItems() override;

    // False, after showing the error, when a bound variable has no address.
    bool checkKeys();
    // A write to the SNvl memory of a Tavro 20: such a variable needs a
    // datagram of its own.
    bool isDelicateMem(const BindItem &x) const;
    // Sends one (merged) item; a flag write reads its bytes first.
    bool execItem(BindItem &item);
    // Reads the bytes of a flag write and fills the flags the caller did not set.
    bool fillHoles(QueryItem &q);
    // Reads the archive with attemptsLeft attempts into archiveData().
    bool sendDatagramArc(int attemptsLeft);

    // Payload of the last archive reply: the text records without the echoed
    // request and without the terminator.
    QByteArray archiveData() const { return m_archiveData; }
    const QList<OrvexBindItem *> &items() const { return m_items; }

protected:
    QByteArray buildRequest(const QueryItem &item) override;

private:
    bool isDemo() const;
    QueryItem requestFor(const BindItem &item, QueryKind kind) const;

    QList<OrvexBindItem *> m_items;
    QByteArray m_archiveData;
};

#endif
