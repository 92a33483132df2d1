/*
 * Tavro 10 set temperatures are bound as in PGStateStd, one word each, bypassing the two-word
 * binding of PGState20.
 */
#include "tavrocommon/statelog/pgstate10.h"

void PGState10::bindSetTemperatures(BaseQuery *q, const DevInfo &device, QVector<quint16> *words) const
{
    PGStateStd::bindSetTemperatures(q, device, words);
}
