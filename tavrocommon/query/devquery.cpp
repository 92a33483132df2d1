/*
 * Builds the protocol query for a device, keeps it for the holder's lifetime and reports whether a
 * run ended Done. Orvex and XML queries come from maker functions held as plain pointers in
 * atomics. The release store and acquire load let a maker registered on one thread be seen by a
 * query built on another. Modbus queries are created directly.
 */
#include "tavrocommon/query/devquery.h"

#include "genTools/traces.h"
#include "genTools/errorhandler.h"
#include "tavrocommon/query/basequery.h"
#include "tavrocommon/query/modbusquery.h"
#include "tavrocommon/device/qdevice.h"

#include <QAtomicPointer>

namespace {
QAtomicPointer<void> g_orvexMaker;
QAtomicPointer<void> g_xmlMaker;
}

void DevQuery::setOrvexMaker(Maker m) { g_orvexMaker.storeRelease(reinterpret_cast<void *>(m)); }
void DevQuery::setXmlMaker(XmlMaker m) { g_xmlMaker.storeRelease(reinterpret_cast<void *>(m)); }

DevQuery::DevQuery(QDevice *device, QueryKind kind, const QString &title, bool *exchanged,
                   QXmlStreamWriter *xml)
    : m_query(nullptr)
{
    if (xml) {
        debugOut(QStringLiteral("============================ creating XML query"));
        XmlMaker maker = reinterpret_cast<XmlMaker>(g_xmlMaker.loadAcquire());
        // The XML path builds only write queries; any other kind, or a missing maker, leaves
        // m_query null after the assertion.
        if (kind == QueryKind::Write && maker)
            m_query = maker(device, kind, xml);
        else
            GEH_ASSERT(0);
    } else {
        switch (device->protocol()) {
        case dev::Orvex: {
            Maker maker = reinterpret_cast<Maker>(g_orvexMaker.loadAcquire());
            if (maker)
                m_query = maker(device, kind, title);
            else
                GEH_ASSERT(0);
            break;
        }
        case dev::Modbus:
            m_query = new ModbusQuery(device, kind, title);
            break;
        default:
            GEH_ASSERT(0);
            break;
        }
    }
    BaseQuery *q = m_query;
    GEH_ASSERT(q);
    if (m_query && exchanged)
        m_query->setPartlyDone(exchanged);
}

DevQuery::~DevQuery()
{
    delete m_query;
}

bool DevQuery::exec(bool processEvents)
{
    if (!m_query)
        return false;
    m_query->exec(processEvents);
    // The outcome is read from result() after the run, so Failed, Cancelled and NoResult all give
    // false.
    return m_query->result() == dev::Done;
}
