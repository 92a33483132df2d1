#ifndef TAVROCOMMON_PGSTATE20_H
#define TAVROCOMMON_PGSTATE20_H

#include "tavrocommon/statelog/pgstatestd.h"

// The state of a Tavro 20: three failure words that belong to no loop, set
// temperatures as two-word fixed-point values, and mode words of which only
// the low four bits count.
class PGState20 : public PGStateStd {
public:
    explicit PGState20(const DevInfo &device) : PGStateStd(device) {}
    PGState *clone() const override { return new PGState20(*this); }

    // The low four bits of the word; 0 stands for 1 (on duty).
    int modeCode(quint16 raw) const override;
    void bindFailures(BaseQuery *q, const DevInfo &device, QVector<quint16> *words) const override;
    void bindSetTemperatures(BaseQuery *q, const DevInfo &device, QVector<quint16> *words) const override;
};

#endif
