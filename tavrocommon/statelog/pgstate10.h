#ifndef TAVROCOMMON_PGSTATE10_H
#define TAVROCOMMON_PGSTATE10_H

#include "tavrocommon/statelog/pgstate20.h"

// The state of a Tavro 10: as the Tavro 20, but its set temperatures are
// single words of whole degrees.
class PGState10 : public PGState20 {
public:
    explicit PGState10(const DevInfo &device) : PGState20(device) {}
    PGState *clone() const override { return new PGState10(*this); }

    void bindSetTemperatures(BaseQuery *q, const DevInfo &device, QVector<quint16> *words) const override;
};

#endif
