#include "tavrocommon/statelog/pgstate20.h"

#include "tavrocommon/device/programinfo.h"
#include "tavrocommon/query/basequery.h"

int PGState20::modeCode(quint16 raw) const
{
    const quint16 low = raw & 0x0F;
    return PGStateStd::modeCode(low ? low : 1);
}

void PGState20::bindFailures(BaseQuery *q, const DevInfo &device, QVector<quint16> *words) const
{
    // Three words that belong to no loop, read at the address of the loop of
    // a one-loop program and at that of loop 0 otherwise.
    const ProgramInfo pi = device.loops();
    const int loop = pi.circuitCount() >= 2 ? 0 : pi.singularIndex();
    q->bind(0, 106, loop, -1, false, &words[0], 3, 0);
}

void PGState20::bindSetTemperatures(BaseQuery *q, const DevInfo &device, QVector<quint16> *words) const
{
    for (int loop = 0; loop < 2; ++loop) {
        const LoopKind k = device.loops().circuitType(loop);
        if (!k.isUndefined())
            q->bind(0, k == LoopKind::Ventilation ? 77 : 100, loop, -1, false, &words[loop], 2, 0);
    }
}
