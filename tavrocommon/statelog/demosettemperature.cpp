#include "tavrocommon/statelog/demosettemperature.h"

DemoChartWords demoChartWords(QDevice *device, int loop)
{
    Q_UNUSED(device);
    Q_UNUSED(loop);
    return DemoChartWords();
}

qint16 demoHeatingSetTemperature(QDevice *device, int loop)
{
    const DemoChartWords w = demoChartWords(device, loop);
    return w.supplyEqualsSet() ? qint16(w.w174) : qint16(54);
}
