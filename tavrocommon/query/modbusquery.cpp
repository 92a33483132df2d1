/*
 * Runs Modbus exchanges. Bind calls collect BindItems in m_items, which this query owns and frees
 * in clearItems. processItems sorts them, reorders some write pairs, merges neighbours within the
 * request limit and sends each request through sendDatagram; on a read it then hands the answers
 * back to the items. Demo devices skip merging and the line. Writes to certain registers are
 * dropped already at bind time.
 */
#include "tavrocommon/query/modbusquery.h"

#include "genTools/errorhandler.h"
#include "tavrocommon/query/mbaddressentry.h"
#include "tavrocommon/query/addressmap.h"
#include "tavrocommon/query/binditem.h"
#include "tavrocommon/query/mbcmd.h"
#include "tavrocommon/link/port.h"
#include "tavrocommon/device/qdevice.h"
#include "tavrocommon/query/queryitem.h"
#include "tavrocommon/query/unlockword.h"

#include <QVariant>

#include <algorithm>

ModbusQuery::ModbusQuery(QDevice *device, QueryKind kind, const QString &title)
    : BaseQuery(device, kind, title)
{
}

ModbusQuery::~ModbusQuery()
{
    // The query thread may still be using the items, so it is waited for before they are freed.
    if (isRunning())
        wait();
    clearItems();
}

bool ModbusQuery::isUntouchable(const AddressKey &key, int offset) const
{
    const DevInfo info = m_device->info();
    // Only writes to a device matching isTavro(210, 1) are filtered. The key is resolved with the
    // device's model, so the register matches the one that would be sent. Example: an entry at 78
    // with offset 2 gives 80 and is dropped.
    if (!info.isTavro(210, 1) || !isWrite())
        return false;
    AddressKey k = key;
    k.setProtocol(dev::Modbus);
    k.setModel(info.model);
    const int reg = MbAddressEntry::get(k).reg() + offset;
    return (reg >= 28 && reg <= 34) || reg == 80 || reg == 81 || reg == 120 || reg == 121
        || reg == 144 || reg == 145;
}

int ModbusQuery::maxItemSize() const
{
    // Reads and archives allow 24 per request and writes 21; writes over a named CSD line allow
    // only 7.
    if (isRead() || m_kind == QueryKind::Archive)
        return 24;
    if (!m_device->isDemo()) {
        Port *port = m_port ? m_port : m_device->port();
        // A dial-up modem line: a named remote connection of type CSD.
        if (port && !port->options().line.name.isEmpty()
            && port->options().line.type == CommSettings::Csd)
            return 7;
    }
    return 21;
}

void ModbusQuery::bind(int protocol, int paramId, int loop, int model, bool dup, quint16 *word,
                       qint16 offset)
{
    const AddressKey key(protocol, paramId, loop, model, dup);
    if (isUntouchable(key, offset))
        return;
    QueryItemData data;
    data.setWord(word, false);
    m_items.append(new BindItem(protocol, paramId, loop, model, dup, data, offset));
}

void ModbusQuery::bind(int protocol, int paramId, int loop, int model, bool dup,
                       QVector<quint16> *words, int count, qint16 offset)
{
    if (count != -1 && count != words->size())
        words->resize(count);
    const int n = words->size();
    // A protected register inside the vector is dropped word by word, as a
    // single word bound to it would be.
    bool untouchable = false;
    const AddressKey key(protocol, paramId, loop, model, dup);
    for (int i = 0; i < n && !untouchable; ++i)
        untouchable = isUntouchable(key, offset + i);
    // Example: a 30-word write exceeds 21, so it becomes 30 single-word bindings at offset to
    // offset + 29, each of them checked again.
    if (n > maxItemSize() || untouchable) {
        for (int i = 0; i < n; ++i)
            bind(protocol, paramId, loop, model, dup, &(*words)[i], qint16(offset + i));
        return;
    }
    QueryItemData data;
    data.setVector(words, false);
    m_items.append(new BindItem(protocol, paramId, loop, model, dup, data, offset));
}

void ModbusQuery::bindVar(const AddressKey &key, QVariant *var)
{
    const bool untouchable = isUntouchable(key);
    GEH_ASSERT(!untouchable);
    GEH_ASSERT(isRead());
    AddressKey k = key;
    k.setProtocol(dev::Modbus);
    k.setModel(m_device->info().model);
    const MbAddressEntry e = MbAddressEntry::get(k);
    // Only input and holding register kinds are accepted; bit kinds assert and bind nothing.
    if (e.registerKind() != 3 && e.registerKind() != 4) {
        GEH_ASSERT(0);
        return;
    }
    QueryItemData data;
    data.setVector(new QVector<quint16>(e.count(), 0), true);
    data.setVariableForApply(var);
    // The stored key keeps the caller's protocol and model; repairKeys can overwrite them.
    m_items.append(new BindItem(key.protocol(), key.paramId(), key.loop(), key.model(), key.isDup(), data, 0));
}

void ModbusQuery::repairKeys()
{
    // Every bound key takes the device's protocol and model, whatever the binder gave.
    const int protocol = m_device->protocol();
    const int model = m_device->info().model;
    for (BindItem *b : m_items) {
        AddressKey k = b->key();
        k.setProtocol(protocol);
        k.setModel(model);
        b->setKey(k);
    }
}

void ModbusQuery::readArchive()
{
    // Modbus archives are read with ordinary read queries.
    GEH_ASSERT(0);
}

void ModbusQuery::clearItems()
{
    qDeleteAll(m_items);
    m_items.clear();
}

void ModbusQuery::applyWriteOrder()
{
    const DevInfo info = m_device->info();
    // Only devices with a temperature chart that pass one of the isTavroBelow checks are
    // reordered.
    if (!info.hasTemperatureChart() || !(info.isTavroBelow(110, 8) || info.isTavroBelow(210, 9)))
        return;
    for (int i = 0; i + 1 < m_items.size(); ++i) {
        BindItem *a = m_items[i];
        BindItem *b = m_items[i + 1];
        const int ra = a->absoluteAddress();
        const int rb = b->absoluteAddress();
        const bool pair = (ra == 11 && rb == 12) || (ra == 27 && rb == 28);
        // Example: 11 = 5 and 12 = 7 are sent as 12, then 11. A zero first word keeps the address
        // order.
        if (pair && a->data().wordCount() == 1 && b->data().wordCount() == 1
            && a->data().toModbusBytes() != QByteArray(2, '\0')) {
            // The companion register goes first, then the non-zero mode word.
            m_items.swapItemsAt(i, i + 1);
            // Skips the swapped pair, so its second item is not paired again.
            ++i;
        }
    }
}

void ModbusQuery::processItems()
{
    if (!m_items.isEmpty()) {
        // Address order puts neighbouring registers next to each other, which merge needs in order
        // to join them.
        std::sort(m_items.begin(), m_items.end(), &BindItem::addressLess);
    }
    if (isWrite())
        applyWriteOrder();

    int i = 0;
    while (i < m_items.size()) {
        // An unknown address aborts the whole query after the error is shown.
        if (m_items[i]->addressEntry().isInvalid()) {
            GEH_SET_LAST_ERROR(
                QStringLiteral("Неопределенный адрес данных устройства. Обратитесь к разработчикам"),
                QString());
            GEH_SHOW_LAST_ERROR();
            throw dev::Failed;
        }
        if (m_device->isDemo()) {
            if (!sendItem(*m_items[i]))
                throw dev::Failed;
            ++i;
            continue;
        }
        // A coil write carries one coil; everything else up to the line's limit.
        const int limit = MbAddressEntry::get(m_items[i]->key()).requestLimit(m_kind, maxItemSize());
        // The limit comes from the first item of the run. merge always takes that item, so each
        // pass advances i.
        BindItem merged;
        while (i < m_items.size() && merged.merge(m_items[i], limit))
            ++i;
        if (!sendItem(merged))
            throw dev::Failed;
        // Set after every sent request, so it is already set if a later request throws.
        setExchanged(true);
        // Only reads have answers to hand back; written data stays in the items.
        if (isRead())
            merged.separate();
    }
}

bool ModbusQuery::sendItem(BindItem &b)
{
    QueryItem q;
    q.data = b.data();
    q.key = b.key();
    q.offset = b.offset();
    q.kind = isWrite() ? QueryKind::Write : QueryKind::Read;
    const DevAddress address = m_device->address();
    q.modbusAddress = address.isMb;
    q.deviceAddress = address.number;
    const MbAddressEntry entry = MbAddressEntry::get(q.key);
    const MbCmd cmd(isWrite() ? MbCmd::Write : MbCmd::Read, q.data, entry);
    q.function = cmd.code();

    if (m_device->isDemo()) {
        // No line: writes are taken, register reads answer the defaults.
        if (!isWrite() && !cmd.isBitAccess() && entry.defaultValue().isValid()
            && q.data.wordCount() == 1)
            q.data.applyResultsFromVar(entry.defaultValue());
        return true;
    }
    return sendDatagram(q, attempts, false, true);
}

bool ModbusQuery::unlockWrite()
{
    const DevInfo info = m_device->info();
    // isMirel(25) devices need no unlock, and the call reports success without sending.
    if (info.isMirel(25))
        return true;
    quint16 word = modbusUnlockWord();
    QueryItem q;
    q.data.setWord(&word, false);
    q.key = AddressKey(dev::Modbus, 1, -1, info.model, false);
    q.offset = 0;
    q.kind = QueryKind::Write;
    const DevAddress address = m_device->address();
    q.modbusAddress = address.isMb;
    q.deviceAddress = address.number;
    // The function follows from the kind of the parameter-1 entry, for example 6 when it is a
    // holding register and the data is a single word.
    q.function = MbCmd(MbCmd::Write, q.data, MbAddressEntry::get(q.key)).code();
    return sendDatagram(q, attempts, true, true);
}
