/*
 * Runs the Orvex exchange with a Tavro controller. Each variable the caller binds becomes an
 * OrvexBindItem. repairKeys gives each item the device's protocol and model and, for a write, adds
 * twin items. processItems then checks, sorts and merges the items into datagrams that go out
 * through sendDatagram. A flag write first reads its bytes through fillHoles, and a demo device
 * never touches the line. readArchive sends the fixed archive request separately and gathers the
 * text reply into m_archiveData, and the item list is owned here until clearItems or destruction.
 */
#include "tavrocommon/query/orvexquery.h"

#include "genTools/errorhandler.h"
#include "tavrocommon/query/addressmap.h"
#include "tavrocommon/query/devquery.h"
#include "tavrocommon/query/ovxdatagram.h"
#include "tavrocommon/link/port.h"
#include "tavrocommon/device/qdevice.h"
#include "tavrocommon/query/queryitem.h"

#include <QElapsedTimer>

#include <algorithm>

namespace {

BaseQuery *makeOrvexQuery(QDevice *device, QueryKind kind, const QString &title)
{
    return new OrvexQuery(device, kind, title);
}

// The factory learns of this query when the library is loaded.
const bool registered = (DevQuery::setOrvexMaker(&makeOrvexQuery), true);

} // namespace

OvxAddressEntry OrvexBindItem::orvexAddressEntry() const
{
    const OvxAddressEntry *e = dynamic_cast<const OvxAddressEntry *>(&addressEntry());
    GEH_ASSERT(e);
    return e ? *e : OvxAddressEntry();
}

bool OrvexBindItem::itemLess(const OrvexBindItem *a, const OrvexBindItem *b)
{
    // Memory kind is compared first, so items of one kind end up next to each other in ascending
    // address order, the order in which the merge loop in processItems takes them.
    const OvxAddressEntry ea = a->orvexAddressEntry();
    const OvxAddressEntry eb = b->orvexAddressEntry();
    if (ea.memKind() != eb.memKind())
        return ea.memKind() < eb.memKind();
    const quint16 aa = a->absoluteAddress();
    const quint16 ab = b->absoluteAddress();
    if (aa != ab)
        return aa < ab;
    // Only two flags of the same byte are ordered by bit: bits 3 and 1 of one byte sort as bit 1,
    // then bit 3. Every other tie returns false, and because processItems uses std::stable_sort,
    // tied items keep their bind order.
    if (ea.dataType() == AddressEntry::dtFlag && eb.dataType() == AddressEntry::dtFlag) {
        if (!ea.hasBitNo() || !eb.hasBitNo()) {
            // A flag without a bit number is reported through the error handler and then treated
            // as equal to its neighbour.
            geh::ErrorHandler::instance()->assertFailed(GEH_CONTEXT, QStringLiteral("m_bitNo.isValid()"));
            return false;
        }
        return ea.bitNo() < eb.bitNo();
    }
    return false;
}

OrvexQuery::OrvexQuery(QDevice *device, QueryKind kind, const QString &title)
    : BaseQuery(device, kind, title)
{
    // Referencing the registration flag keeps it from being reported as unused; the registration
    // itself happens during static initialisation.
    Q_UNUSED(registered);
}

OrvexQuery::~OrvexQuery()
{
    // A running query is waited for first, so its items are not deleted while it may still be
    // using them.
    if (isRunning())
        wait();
    qDeleteAll(m_items);
    m_items.clear();
}

bool OrvexQuery::isDemo() const
{
    return m_device->isDemo();
}

void OrvexQuery::bind(int protocol, int paramId, int loop, int model, bool dup, quint16 *word, qint16 offset)
{
    QueryItemData d;
    d.setWord(word);
    m_items.append(new OrvexBindItem(protocol, paramId, loop, model, dup, d, offset));
}

void OrvexQuery::bind(int protocol, int paramId, int loop, int model, bool dup, QVector<quint16> *words,
                      int count, qint16 offset)
{
    // When count is given, the caller's vector is resized first: count 4 on an empty vector gives
    // four zero words. A count of -1 keeps the vector's current size.
    if (count != -1 && words->count() != count)
        words->resize(count);
    QueryItemData d;
    d.setVector(words);
    m_items.append(new OrvexBindItem(protocol, paramId, loop, model, dup, d, offset));
}

void OrvexQuery::repairKeys()
{
    // Each key is overwritten with the device's own protocol and model, whatever values the caller
    // bound it with.
    const int protocol = m_device->protocol();
    const int model = m_device->info().model;
    for (OrvexBindItem *x : qAsConst(m_items)) {
        AddressKey k = x->key();
        k.setProtocol(protocol);
        k.setModel(model);
        x->setKey(k);
    }
    if (!isWrite())
        return;
    // Variables kept twice are written to both places.
    const int n = m_items.count();
    // The count is taken before appending, so the twins added here are never examined for twins
    // themselves; three items of which one has a twin end up as four.
    for (int i = 0; i < n; ++i) {
        const OrvexBindItem *x = m_items.at(i);
        if (x->addressEntry().hasDup())
            m_items.append(new OrvexBindItem(x->key().dup(), x->data(), x->offset()));
    }
}

bool OrvexQuery::checkKeys()
{
    // The first item without a registry entry stops the check, and processItems then throws before
    // anything is sorted or sent.
    for (const OrvexBindItem *x : qAsConst(m_items)) {
        if (x->addressEntry().isInvalid()) {
            GEH_SET_LAST_ERROR(QString::fromUtf8("Неопределенный адрес переменной устройства. Обратитесь к разработчикам"),
                               QString());
            GEH_SHOW_LAST_ERROR();
            return false;
        }
    }
    return true;
}

bool OrvexQuery::isDelicateMem(const BindItem &x) const
{
    // Only writes to a Tavro 20 are affected; reads, and writes to other models, may merge SNvl
    // bytes freely.
    if (!m_device->info().isTavro(20, 0) || !isWrite())
        return false;
    const OvxAddressEntry *e = dynamic_cast<const OvxAddressEntry *>(&x.addressEntry());
    if (!e || e->memKind() != OvxAddressEntry::SNvl)
        return false;
    // A flag in SNvl is reported as unexpected but is still counted as delicate.
    if (e->dataType() == AddressEntry::dtFlag)
        geh::ErrorHandler::instance()->assertFailed(
            GEH_CONTEXT, QStringLiteral("x.addressEntry()->dataType() != AddressEntry::dtFlag"));
    return true;
}

void OrvexQuery::processItems()
{
    if (!checkKeys())
        throw dev::Failed;
    if (m_items.isEmpty())
        return;
    std::stable_sort(m_items.begin(), m_items.end(), &OrvexBindItem::itemLess);

    int i = 0;
    const int n = m_items.count();
    while (i < n) {
        // A demo device handles each item on its own, and the exchanged flag is never set for it.
        if (isDemo()) {
            if (!execItem(*m_items.at(i)))
                throw dev::Failed;
            ++i;
            continue;
        }
        // Items are folded into merged until merge refuses one at the 16-byte limit, or until a
        // delicate item would join a group that already holds data; that item then starts the next
        // group. For example, on a Tavro 20 write, SNvl bytes 3 and 4 go out in two datagrams,
        // while on other models they share one.
        OrvexBindItem merged;
        while (i < n) {
            OrvexBindItem *x = m_items.at(i);
            if (isDelicateMem(*x) && merged.data().isValid())
                break;
            if (!merged.merge(x, ovx::MaxDatagramDataSize))
                break;
            ++i;
        }
        if (!execItem(merged))
            throw dev::Failed;
        setExchanged(true);
        if (isRead())
            merged.separate();
    }
}

QueryItem OrvexQuery::requestFor(const BindItem &item, QueryKind kind) const
{
    QueryItem q;
    q.data = item.data();
    q.key = item.key();
    q.offset = item.offset();
    q.kind = kind;
    // The device address decides whether the request is marked as Modbus-addressed and which
    // identifier datagram writes into the id bytes of the header.
    const DevAddress a = m_device->address();
    q.modbusAddress = a.isMb;
    q.deviceAddress = a.number;
    return q;
}

bool OrvexQuery::execItem(BindItem &item)
{
    QueryItem q = requestFor(item, m_kind);
    // A demo read fills in the dictionary default when the entry has one and otherwise leaves the
    // variables untouched; a demo write is simply accepted.
    if (isDemo()) {
        if (isRead()) {
            const QVariant v = item.addressEntry().defaultValue();
            if (v.isValid())
                q.data.applyResultsFromVar(v);
        }
        return true;
    }
    // A flag write covers whole bytes, so the bits nobody bound are read from the controller
    // first, and a failed read aborts the write.
    if (isWrite() && q.data.type() == QueryItemData::Flags) {
        if (!fillHoles(q))
            return false;
    }
    return sendDatagram(q, attempts, false, true);
}

bool OrvexQuery::fillHoles(QueryItem &q)
{
    GEH_ASSERT(!isDemo());
    GEH_ASSERT(isWrite() && q.data.type() == QueryItemData::Flags);

    const int bytes = q.data.byteCount();
    // The scratch vector covers every bit of the bytes being written, starting at the low byte of
    // the start address. Two bytes give 16 flags, all set to Clear so that none of them counts as
    // a hole.
    FlagVector *f = new FlagVector(q.startAddress() & 0xFF);
    f->resize(bytes * 8);
    f->replaceHoles(FlagVector::Clear);
    GEH_ASSERT(!f->hasHoles());

    QueryItem r = q;
    r.data = QueryItemData();
    r.data.setFlags(f, true);
    // The copy keeps the key, address and device of the write but is sent as a read, so the reply
    // lands in the scratch flags.
    r.kind = QueryKind::Read;
    const bool ok = sendDatagram(r, attempts, false, true);
    // Only on success are the unset flags of the write taken from the read; on failure q is left
    // as it was.
    if (ok)
        q.data.fillHolesWith(r.data);
    return ok;
}

QByteArray OrvexQuery::buildRequest(const QueryItem &item)
{
    return datagram(item);
}

bool OrvexQuery::sendDatagramArc(int attemptsLeft)
{
    // Each attempt starts with an empty result and a drained port, so stale bytes from an earlier
    // exchange are not mistaken for the echo.
    const quint16 id = m_device->address().number;
    for (; attemptsLeft > 0; --attemptsLeft) {
        m_archiveData.clear();
        const QByteArray request = orvexArchiveRequest(id);
        Port *port = m_port;
        port->readAll();
        // A short write ends the archive read at once, without using the remaining attempts.
        if (port->write(request) != request.size()) {
            GEH_SET_LAST_ERROR(QString::fromUtf8("Ошибка при отправке сообщения"), QString());
            GEH_SHOW_LAST_ERROR();
            return false;
        }
        const int t = timeout(false, false);
        QElapsedTimer timer;
        timer.start();
        bool matches = true;
        QByteArray buffer;
        for (;;) {
            // The remaining wait is clamped at zero. A wait that times out still reads whatever
            // arrived, and only an empty read ends the attempt, logging a time-out or, if the echo
            // did not match, a mismatch.
            const qint64 left = qMax<qint64>(0, t - timer.elapsed());
            if (!port->waitForReadyRead(int(left))) {
                const QByteArray late = port->readAll();
                if (late.isEmpty()) {
                    log(matches ? QString::fromUtf8("--- Таймаут ---")
                                : QString::fromUtf8("--- Ответ не соответствует запросу ---"));
                    break;
                }
                buffer += late;
            } else {
                buffer += port->readAll();
            }
            // The time-out runs from the last bytes received.
            timer.restart();
            // Once 11 bytes are in, the reply must begin with the exact request; otherwise the
            // attempt keeps draining until the line falls silent, and then the next attempt
            // starts.
            if (buffer.size() >= ovx::ArchiveRequestSize && !buffer.startsWith(request)) {
                matches = false;
                continue;
            }
            // Nothing is searched until at least one byte beyond the echo has arrived.
            if (!matches || buffer.size() <= ovx::ArchiveRequestSize)
                continue;
            // The reply ends at the first terminator after the echoed request:
            // the records are text and never hold one, and bytes after it are
            // not part of the archive.
            const int end = buffer.indexOf(ovx::Terminator, ovx::ArchiveRequestSize);
            if (end >= 0) {
                // For example, an 11-byte echo, then 40 text bytes, then 04 at index 51 gives
                // mid(11, 40), which is the 40 text bytes.
                m_archiveData = buffer.mid(ovx::ArchiveRequestSize, end - ovx::ArchiveRequestSize);
                return true;
            }
        }
    }
    // Reached when every attempt ended without a terminated, matching reply.
    GEH_SET_LAST_ERROR(QString::fromUtf8("Не удалось выполнить запрос"), QString());
    GEH_SHOW_LAST_ERROR();
    return false;
}

void OrvexQuery::readArchive()
{
    GEH_ASSERT(!isDemo());
    // A demo device has no line to read from.
    if (isDemo())
        throw dev::Failed;
    // sendDatagramArc has already shown the error to the user; the throw only unwinds the query.
    if (!sendDatagramArc(attempts))
        throw dev::Failed;
}

void OrvexQuery::clearItems()
{
    // Frees every bound item so the query can be bound afresh.
    qDeleteAll(m_items);
    m_items.clear();
}
