/*
 * Holds one record of each kind for a regulation loop. sync decides from the model, firmware and
 * loop kind which records to bind into a single device query, then executes that query once. A
 * demo device bypasses the query and exchanges with the demo store. reset returns every record to
 * factory values; the chart and the schedule take the loop kind.
 */
#include "tavrocommon/device/pgparams.h"

#include "genTools/errorhandler.h"
#include "genTools/traces.h"
#include "tavrocommon/device/demodata.h"
#include "tavrocommon/device/devinfo.h"
#include "tavrocommon/device/qdevice.h"
#include "tavrocommon/query/basequery.h"
#include "tavrocommon/query/devquery.h"

namespace ds {

PGParams::PGParams()
{
    m_mode.reset();
}

ParamsGroup *PGParams::clone() const
{
    return new PGParams(*this);
}

void PGParams::reset(int loopKind)
{
    // m_returnCorrection is cleared here, just as the exchanged records are reset.
    m_mode.reset();
    m_adjustment.reset();
    m_chart.reset(loopKind);
    m_returnCorrection = 0;
    m_disinfection.reset();
    m_rwbm.reset();
    m_wtt.reset(loopKind);
    m_deviations.reset();
    m_pressureDeviations.reset();
    m_pumps.reset();
    m_rechargeSensors.reset();
    m_fanControl.reset();
    m_fanBoundaries.reset();
    m_fanHeat.reset();
    m_temperatureSet.reset();
    m_drive.reset();
    m_failureResponse225.reset();
    m_failureResponse.reset();
    m_mode245.reset();
}

bool PGParams::sync(QDevice *device, int write, int loop, const ParamsGroup *readed,
                    QXmlStreamWriter *xml)
{
    // The demo path always reports success.
    if (device->isDemo()) {
        DemoData::storeLoopParams(device, loop, write, this);
        return true;
    }
    // Writing to the device requires the values last read. A missing readed is only reported, and
    // the write then sends everything.
    if (write == 1 && !xml)
        GEH_ASSERT(readed);
    const PGParams *old = dynamic_cast<const PGParams *>(readed);
    GEH_ASSERT(!readed || old);
    // Writing to the device over known values: only what changed.
    const bool changesOnly = write == 1 && !xml && old;

    const DevInfo info = device->info();
    const int kind = info.loops().circuitType(loop);
    debugOut(QStringLiteral("\r\n\r\n^^^^^^^^^^^^^ bind %1, %2")
                 .arg(circuitName(kind, true), write ? QStringLiteral("Write") : QStringLiteral("Read")));
    const bool mirel = info.family == DevInfo::Mirel;
    const bool m10 = info.isTavro(10);
    const bool m120 = mirel && info.model == 120;
    const bool m225 = mirel && info.model == 225;
    const bool m235 = mirel && info.model == 235;
    const bool m245 = mirel && info.model == 245;
    // Mirel 120 hot-water loops are not treated as hot water. Heating and ventilation loops carry
    // no such exclusion.
    const bool hw = kind == LoopKind::HotWater && !m120;
    const bool ht = kind == LoopKind::Heating;
    const bool v = kind == LoopKind::Ventilation;

    // m_partlyDone is passed so the query can record which requests the device answered.
    DevQuery dq(device, write ? QueryKind::Write : QueryKind::Read,
                QStringLiteral("Параметры контура %1").arg(loop + 1), &m_partlyDone, xml);
    if (!dq.query()) {
        syncFailed(device, write, QStringLiteral("контура %1").arg(loop + 1));
        return false;
    }
    BaseQuery &q = *dq.query();
// Skips a record only under changesOnly, and only when it compares equal to the previous values.
#define TAVRO_CHANGED(member) (!changesOnly || !(member == old->member))

    if (!m120 && TAVRO_CHANGED(m_mode))
        m_mode.bind(q, loop);
    // Mirel 120 binds the adjustment only when reading.
    if ((hw || ht || v || (m120 && !write)) && TAVRO_CHANGED(m_adjustment))
        m_adjustment.bind(q, loop);
    if ((ht || v) && TAVRO_CHANGED(m_chart)) {
        // A chart that refuses to bind ends the sync before the query runs; the failure is still
        // reported.
        if (!m_chart.bind(q, loop)) {
            syncFailed(device, write, QStringLiteral("контура %1").arg(loop + 1));
            return false;
        }
    }
    if (hw && !m10 && TAVRO_CHANGED(m_disinfection))
        m_disinfection.bind(q, loop);
    if (kind == LoopKind::HotWater && !m10 && !m120 && TAVRO_CHANGED(m_rwbm))
        m_rwbm.bind(q, loop);
    if ((hw || ht || v) && TAVRO_CHANGED(m_wtt))
        m_wtt.bind(q, loop, false);
    if (!m10 && (hw || ht || (m120 && info.firmware >= 2)) && TAVRO_CHANGED(m_deviations))
        m_deviations.bind(q, loop);
    // Ventilation loops bind the deviations even on Tavro 10, which the line above excludes.
    if (v) {
        if (TAVRO_CHANGED(m_deviations))
            m_deviations.bind(q, loop);
        if (TAVRO_CHANGED(m_fanControl))
            m_fanControl.bind(q, loop);
        if (TAVRO_CHANGED(m_fanBoundaries))
            m_fanBoundaries.bind(q, loop);
        if (TAVRO_CHANGED(m_fanHeat))
            m_fanHeat.bind(q, loop);
    }
    if (info.hasPumpsGroup() && TAVRO_CHANGED(m_pumps))
        m_pumps.bind(q, loop);
    if (kind == LoopKind::MakeUp && TAVRO_CHANGED(m_rechargeSensors))
        m_rechargeSensors.bind(q, loop);
    if (m120 && TAVRO_CHANGED(m_temperatureSet))
        m_temperatureSet.bind(q);
    // Mirel 225 binds the drive record only from firmware 6.
    if (((m225 && info.firmware >= 6) || m235 || m245) && TAVRO_CHANGED(m_drive))
        m_drive.bind(q);
    if (m225 && info.battery && TAVRO_CHANGED(m_failureResponse225))
        m_failureResponse225.bind(q);
    if ((m235 || m245) && TAVRO_CHANGED(m_failureResponse))
        m_failureResponse.bind(q);
    if (m245) {
        if (TAVRO_CHANGED(m_mode245))
            m_mode245.bind(q);
        if (TAVRO_CHANGED(m_pressureDeviations))
            m_pressureDeviations.bind(q);
    }
#undef TAVRO_CHANGED

    // One exchange covers every record bound above.
    if (!dq.exec(true)) {
        syncFailed(device, write, QStringLiteral("контура %1").arg(loop + 1));
        return false;
    }
    // Tavro 110 firmware 1 keeps the outdoor temperatures of its chart as
    // unsigned bytes: 236 is -20.
    if ((ht || v) && !write && !xml && info.isTavro(110, 1)) {
        for (qint16 &tn : m_chart.m_tn) {
            if (tn >= 128)
                tn = qint16(tn - 256);
        }
    }
    return true;
}

} // namespace ds
