/*
 * Derives a demo device's heating-loop set temperature from the loop parameters kept by the demo
 * data store. The parameters are reset to heating defaults before the copy, so any word the copy
 * does not set keeps its default.
 */
#include "tavrocommon/statelog/demosettemperature.h"

#include "tavrocommon/device/demodata.h"
#include "tavrocommon/device/pgparams.h"
#include "tavrocommon/device/programinfo.h"

DemoChartWords demoChartWords(QDevice *device, int loop)
{
    ds::PGParams params;
    params.reset(LoopKind::Heating);
    DemoData::copyLoopParams(device, loop, params);
    DemoChartWords w;
    w.w8 = quint16(params.m_chart.m_chartType);
    w.w65 = quint16(params.m_chart.m_limitTo);
    w.w173 = quint16(params.m_chart.m_tpTzMode);
    w.w174 = quint16(params.m_chart.m_tz);
    return w;
}

qint16 demoHeatingSetTemperature(QDevice *device, int loop)
{
    const DemoChartWords w = demoChartWords(device, loop);
    return w.supplyEqualsSet() ? qint16(w.w174) : qint16(54);
}
