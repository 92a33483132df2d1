#ifndef TAVROCOMMON_PGSTATEMB_H
#define TAVROCOMMON_PGSTATEMB_H

#include "tavrocommon/statelog/pgstatestd.h"

// The state of a Modbus controller (Tavro 110 and 210) or of a Mirel 225.
class PGStateMB : public PGStateStd {
public:
    explicit PGStateMB(const DevInfo &device) : PGStateStd(device) {}
    PGState *clone() const override { return new PGStateMB(*this); }
};

#endif
