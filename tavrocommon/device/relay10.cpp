/*
 * Binds the pump relay parameter words of one device to a query, and reads or writes them. A Relay
 * owns either one DoubleRelay record, when the program has one loop, or two SimpleRelay records,
 * one per loop. The choice is made in the constructor from the device's loop count. Beside them
 * sits m_wtt, bound for the Pumps kind. sync() builds a DevQuery, binds the records that need it
 * and runs it, while demo devices store the group in DemoData instead.
 */
#include "tavrocommon/device/relay10.h"

#include "genTools/errorhandler.h"
#include "genTools/traces.h"
#include "tavrocommon/device/demodata.h"
#include "tavrocommon/device/devinfo.h"
#include "tavrocommon/device/qdevice.h"
#include "tavrocommon/query/basequery.h"
#include "tavrocommon/query/devquery.h"

#include <typeinfo>

namespace relay10 {
namespace {

// Binds one 16-bit word by id and loop, with the signed field used as the unsigned storage.
void word(BaseQuery &q, int id, int loop, qint16 &field)
{
    q.bind(0, id, loop, -1, false, reinterpret_cast<quint16 *>(&field));
}

} // namespace

// ---------------------------------------------------------------- SimpleRelay

void SimpleRelay::bind(BaseQuery &q, int n)
{
    debugOut(QStringLiteral("*** bind: %1").arg(QLatin1String(typeid(SimpleRelay).name())));
    q.beginBlock(QStringLiteral("simpleRelay"));
    word(q, 12, n, m_backupPump);
    // Word 129 is bound only for record 0, so with two records it is exchanged once and record 1's
    // m_byCondition is never bound.
    if (n == 0)
        word(q, 129, 0, m_byCondition);
    word(q, 16, n, m_protectionSensor);
    word(q, 17, n, m_protectionSensorOpen);
    word(q, 18, n, m_t1);
}

void SimpleRelay::dump(const QString &caption) const
{
    debugOut(QStringLiteral("%0: %1, %2, %3, %4, %5")
                 .arg(caption)
                 .arg(m_backupPump)
                 .arg(m_byCondition)
                 .arg(m_protectionSensor)
                 .arg(m_protectionSensorOpen)
                 .arg(m_t1));
}

bool SimpleRelay::operator==(const SimpleRelay &o) const
{
    return m_backupPump == o.m_backupPump && m_byCondition == o.m_byCondition
        && m_protectionSensor == o.m_protectionSensor
        && m_protectionSensorOpen == o.m_protectionSensorOpen && m_t1 == o.m_t1;
}

// ---------------------------------------------------------------- DoubleRelay

void DoubleRelay::bind(BaseQuery &q)
{
    debugOut(QStringLiteral("*** bind: %1").arg(QLatin1String(typeid(DoubleRelay).name())));
    q.beginBlock(QStringLiteral("doubleRelay"));
    // Reported but not refused: binding continues on a device with another loop count.
    if (q.device()->info().loops().circuitCount() != 1)
        geh::ErrorHandler::instance()->assertFailed(GEH_CONTEXT,
                                                    QStringLiteral("q.dev()->info().loops().count() == 1"));
    word(q, 12, 0, m_backupPump);
    word(q, 11, 0, m_mainPump);
    word(q, 134, 0, m_backupRunSensor);
    word(q, 14, 0, m_runSensor);
    word(q, 135, 0, m_backupRunSensorOpen);
    word(q, 15, 0, m_runSensorOpen);
    // Bound with loop -1, unlike the loop-0 words around it.
    word(q, 130, -1, m_failureIndication);
    word(q, 129, 0, m_byCondition);
    word(q, 13, 0, m_equalWear);
    word(q, 16, 0, m_protectionSensor);
    word(q, 17, 0, m_protectionSensorOpen);
    word(q, 18, 0, m_t1);
    // Id 18 is bound twice, for loop 0 into m_t1 and for loop 1 into m_t1Second.
    word(q, 18, 1, m_t1Second);
}

bool DoubleRelay::operator==(const DoubleRelay &o) const
{
    return m_failureIndication == o.m_failureIndication && m_backupPump == o.m_backupPump
        && m_mainPump == o.m_mainPump && m_byCondition == o.m_byCondition
        && m_equalWear == o.m_equalWear && m_protectionSensor == o.m_protectionSensor
        && m_protectionSensorOpen == o.m_protectionSensorOpen
        && m_backupRunSensor == o.m_backupRunSensor && m_runSensor == o.m_runSensor
        && m_backupRunSensorOpen == o.m_backupRunSensorOpen && m_runSensorOpen == o.m_runSensorOpen
        && m_t1 == o.m_t1 && m_t1Second == o.m_t1Second;
}

// ---------------------------------------------------------------- Relay

namespace {

void clearRecord(DoubleRelay &r)
{
    // After default construction only the listed fields are zeroed; m_byCondition,
    // m_failureIndication and m_equalWear keep their default values.
    r = DoubleRelay();
    r.m_backupPump = r.m_mainPump = r.m_protectionSensor = r.m_protectionSensorOpen = 0;
    r.m_backupRunSensor = r.m_runSensor = r.m_backupRunSensorOpen = r.m_runSensorOpen = 0;
    r.m_t1 = r.m_t1Second = 0;
}

void clearRecord(SimpleRelay &r)
{
    r = SimpleRelay();
    r.m_backupPump = r.m_protectionSensor = r.m_protectionSensorOpen = 0;
    r.m_t1 = 0;
}

} // namespace

// Has no records; clone() fills one by assignment.
Relay::Relay() {}

Relay::Relay(QDevice *device)
{
    // Exactly one loop gives the double record; any other count, zero included, gives two simple
    // records.
    if (device->info().loops().circuitCount() == 1) {
        m_double = new DoubleRelay;
        clearRecord(*m_double);
    } else {
        for (SimpleRelay *&s : m_simple) {
            s = new SimpleRelay;
            clearRecord(*s);
        }
    }
}

Relay::~Relay()
{
    clearRecords();
}

void Relay::clearRecords()
{
    delete m_double;
    m_double = nullptr;
    for (SimpleRelay *&s : m_simple) {
        delete s;
        s = nullptr;
    }
}

Relay &Relay::operator=(const Relay &o)
{
    // The self-check matters because clearRecords() would otherwise delete the source's records
    // before copying them.
    if (this == &o)
        return *this;
    clearRecords();
    m_partlyDone = o.m_partlyDone;
    m_wtt = o.m_wtt;
    // Deep copies: each record present in o gets a new copy owned by this Relay.
    if (o.m_double)
        m_double = new DoubleRelay(*o.m_double);
    for (int i = 0; i < 2; ++i) {
        if (o.m_simple[i])
            m_simple[i] = new SimpleRelay(*o.m_simple[i]);
    }
    return *this;
}

ParamsGroup *Relay::clone() const
{
    Relay *r = new Relay;
    *r = *this;
    // The copy starts without the source's partly-done flag.
    r->m_partlyDone = false;
    return r;
}

void Relay::reset(int)
{
    if (m_double)
        m_double->reset();
    for (SimpleRelay *s : m_simple) {
        if (s)
            s->reset();
    }
    // m_wtt is reset as a Pumps loop whatever the records are.
    m_wtt.reset(LoopKind::Pumps);
}

bool Relay::sync(QDevice *device, int write, int, const ParamsGroup *readed, QXmlStreamWriter *xml)
{
    if (device->isDemo()) {
        DemoData::storeLoopParams(device, DemoData::RelayLoop, write, this);
        return true;
    }
    // A plain write needs the values last read; writing to XML or reading does not.
    if (write == 1 && !xml)
        GEH_ASSERT(readed);
    const Relay *old = dynamic_cast<const Relay *>(readed);
    GEH_ASSERT(!readed || old);
    debugOut(QStringLiteral("^^^^^^^^^^^^^ bind Relay, %1")
                 .arg(write ? QStringLiteral("Write") : QStringLiteral("Read")));

    DevQuery dq(device, write ? QueryKind::Write : QueryKind::Read, QStringLiteral("Параметры реле"),
                &m_partlyDone, xml);
    if (!dq.query()) {
        syncFailed(device, write, QStringLiteral("реле"));
        return false;
    }
    BaseQuery &q = *dq.query();
    // Without the values last read everything is written: nothing is known
    // to be on the device already.
    const bool changesOnly = write == 1 && !xml && old;
    // Short-circuits before old is touched when changesOnly is false, so old may be null then.
    const bool wttChanged = !changesOnly || m_wtt != old->m_wtt;
    if (m_double) {
        // Bound if everything is written, if the old copy lacks the record, or if the record
        // differs. A write identical to old binds neither records nor m_wtt.
        if (!changesOnly || !old->m_double || *m_double != *old->m_double)
            m_double->bind(q);
        if (wttChanged)
            m_wtt.bind(q, 1, true);
    } else {
        for (int i = 0; i < 2; ++i) {
            SimpleRelay *s = m_simple[i];
            // Each simple record is judged on its own, so only the changed loop's words are
            // written.
            if (s && (!changesOnly || !old->m_simple[i] || *s != *old->m_simple[i]))
                s->bind(q, i);
        }
        if (wttChanged)
            m_wtt.bind(q, 0, true);
    }
    if (!dq.exec(true)) {
        syncFailed(device, write, QStringLiteral("реле"));
        return false;
    }
    return true;
}

} // namespace relay10
