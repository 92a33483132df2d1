/*
 * Copies and exchanges one device variable of one loop: sync binds m_value to parameter m_content
 * of that loop in a read or write device query and reports the loop's failure when the query
 * fails.
 */
#include "tavrocommon/device/singleparam.h"

#include "genTools/errorhandler.h"
#include "tavrocommon/query/basequery.h"
#include "tavrocommon/query/devquery.h"

ParamsGroup *SingleParam::clone() const
{
    SingleParam *p = new SingleParam;
    p->m_partlyDone = m_partlyDone;
    p->m_content = m_content;
    p->m_value = m_value;
    return p;
}

void SingleParam::reset(int)
{
    GEH_ASSERT(0);
}

bool SingleParam::sync(QDevice *device, int write, int loop, const ParamsGroup *, QXmlStreamWriter *xml)
{
    // A SingleParam without a parameter id must not be exchanged; the check comes before any
    // device traffic.
    GEH_ASSERT(m_content != tavro::ctUndefined);
    DevQuery dq(device, write ? QueryKind::Write : QueryKind::Read,
                QStringLiteral("Параметры контура %1").arg(loop + 1), &m_partlyDone, xml);
    if (dq.query())
        dq->bind(0, m_content, loop, -1, false, reinterpret_cast<quint16 *>(&m_value));
    if (!dq.exec(true)) {
        syncFailed(device, write, QStringLiteral("контура %1").arg(loop + 1));
        return false;
    }
    return true;
}
