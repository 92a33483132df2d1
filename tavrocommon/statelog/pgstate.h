#ifndef TAVROCOMMON_PGSTATE_H
#define TAVROCOMMON_PGSTATE_H

#include "tavrocommon/device/propertygroup.h"
#include "tavrocommon/statelog/statelog.h"

class DevInfo;

// The current state of a device read in one query; each successful read
// appends one point to the group's own monitor log.
class PGState : public PropertyGroup {
public:
    PGState() : valid(false), log(StateLog::Monitor) {}
    bool read(QDevice *device) override = 0;
    // One value of the state.
    virtual int value(int index) const = 0;
    // Whether the state includes the drive's state.
    virtual bool hasDriveState() const { return false; }
    // A copy on the heap, owned by the caller.
    virtual PGState *clone() const = 0;

    // A new state group of the device's model, owned by the caller; null,
    // with the last error "Неподдерживаемый тип устройства (%1 модель)" set,
    // for a model without one.
    static PGState *create(const DevInfo &info);

    // False until a read succeeds, and again after a read fails.
    bool valid;
    StateLog log;
};

#endif
