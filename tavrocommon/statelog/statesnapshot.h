#ifndef TAVROCOMMON_STATESNAPSHOT_H
#define TAVROCOMMON_STATESNAPSHOT_H

#include "tavrocommon/device/logmetadata.h"
#include "tavrocommon/device/statepoint.h"

class PowerState;

// A state point together with (a copy of) the header of its log, which tells
// what the point's values mean for the device.
class StateSnapshot {
public:
    StateSnapshot() = default;
    StateSnapshot(const StatePoint &p, const LogMetaData &h) : point(p), header(h) {}

    // The temperature that loop n regulates (n = -1: the program's only loop),
    // or -80.0.
    double controlledTemperatureValue(int n) const;
    // That temperature minus the loop's set temperature, or -80.0.
    double temperatureDeviation(int n) const;
    // Power-supply state of the device.
    const PowerState &batteryStateText() const;

    StatePoint point;
    LogMetaData header;
};

#endif
