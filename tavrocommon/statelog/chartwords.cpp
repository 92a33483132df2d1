// Filling a log header from a device: its identification and the two
// chart-type words of each heating loop.

#include "tavrocommon/device/logmetadata.h"
#include "tavrocommon/device/qdevice.h"
#include "tavrocommon/query/basequery.h"
#include "tavrocommon/query/devquery.h"
#include "tavrocommon/statelog/demosettemperature.h"

bool LogMetaData::initFromDevice(QDevice *device)
{
    // devInfo is stored first because chartTypes takes the loops from it.
    devInfo = device->info();
    return chartTypes(device);
}

bool LogMetaData::chartTypes(QDevice *device)
{
    const ProgramInfo pi = devInfo.loops();
    // Without a heating loop, the chart words are left as they were and nothing is read.
    if (!pi.hasCircuitType(LoopKind::Heating))
        return true;

    if (device->isDemo()) {
        for (int loop = 0; loop < 2; ++loop) {
            returnTempChart[loop] = 0;
            supplyEqualsSetMode[loop] = 0;
            if (!pi.circuitType(loop).isHeat())
                continue;
            const DemoChartWords w = demoChartWords(device, loop);
            if (w.supplyEqualsSet()) {
                supplyEqualsSetMode[loop] = 255;
            } else {
                // In demo mode, returnTempChart becomes 255 only when w65 is 0 and w8 is not.
                returnTempChart[loop] = (w.w65 == 0 && w.w8 != 0) ? 255 : 0;
                supplyEqualsSetMode[loop] = qint16(w.w173);
            }
        }
        return true;
    }

    DevQuery q(device, QueryKind::Read, QStringLiteral("Типы графиков"));
    if (!q.query())
        return false;
    const bool mirel = devInfo.isMirel();
    // Mirel reads register 65 into these temporary words. They are converted only after exec,
    // because the query fills them during exec.
    quint16 w65[2] = {0, 0};
    for (int loop = 0; loop < 2; ++loop) {
        if (!pi.circuitType(loop).isHeat())
            continue;
        if (devInfo.hasTemperatureChart()) {
            if (mirel)
                q->bind(0, 65, loop, -1, false, &w65[loop]);
            else
                q->bind(0, 173, loop, -1, false, reinterpret_cast<quint16 *>(&supplyEqualsSetMode[loop]));
        }
        q->bind(0, 8, loop, -1, false, reinterpret_cast<quint16 *>(&returnTempChart[loop]));
    }
    if (!q.exec(true))
        return false;
    if (mirel) {
        for (int loop = 0; loop < 2; ++loop)
            supplyEqualsSetMode[loop] = w65[loop] == 240 ? 255 : 0;
    }
    return true;
}
