/*
 * Reads four Orvex memories in one device query by binding every byte to its own word in m_areas,
 * then serves single bytes from those words for display.
 */
#include "tavrocommon/device/pgmemdump.h"

#include "genTools/errorhandler.h"
#include "tavrocommon/device/qdevice.h"
#include "tavrocommon/query/basequery.h"
#include "tavrocommon/query/devquery.h"
#include "tavrocommon/query/ovxmemory.h"

bool PGMemDump::read(QDevice *d)
{
    // A non-Orvex device is reported, and the call returns before the old contents are cleared.
    if (!GEH_CHECK(d->protocol() == dev::Orvex))
        return false;
    // Cleared first, so a query that cannot start leaves the dump empty.
    m_areas.clear();
    DevQuery q(d, QueryKind::Read, QStringLiteral("Содержимое памяти"));
    if (!q.query())
        return false;
    const int kinds[] = {ovx::Nvl, ovx::SNvl, ovx::Mcs, ovx::Emcs};
    // The map's vectors are all created before any bind, so that no later
    // insertion can move the words bound before it.
    for (int kind : kinds)
        m_areas[kind].resize(ovx::memSize(kind));
    for (int kind : kinds) {
        QVector<quint16> &area = m_areas[kind];
        const int param = ovx::lowAddressKey(kind);
        for (int i = 0; i < area.size(); ++i)
            q->bind(dev::NoProtocol, param, -1, -1, false, &area[i], qint16(i));
    }
    if (!q.exec(true)) {
        m_areas.clear();
        return false;
    }
    return true;
}

QString PGMemDump::byteText(int kind, int index) const
{
    // A missing kind or an out-of-range index gives an empty text.
    const QVector<quint16> area = m_areas.value(kind);
    if (index < 0 || index >= area.size())
        return QString();
    // Only the low byte is shown, zero-padded: a word holding 0x0A gives "0A".
    return QStringLiteral("%1").arg(uint(area.at(index) & 0xFF), 2, 16, QLatin1Char('0')).toUpper();
}

quint8 PGMemDump::byteAt(int kind, int index) const
{
    const QVector<quint16> area = m_areas.value(kind);
    if (index < 0 || index >= area.size())
        return 0;
    return quint8(area.at(index) & 0xFF);
}
