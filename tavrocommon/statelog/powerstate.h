#ifndef TAVROCOMMON_POWERSTATE_H
#define TAVROCOMMON_POWERSTATE_H

#include <QString>

// Power-supply state of a device with its display text. The six states are
// process-wide constants built on first use.
class PowerState {
public:
    enum Id { Unknown = 0, MainsOnly = 1, MainsBatteryOk = 2, OnBattery = 3, BatteryLow = 4, BatteryFault = 5 };

    PowerState() = default;
    PowerState(qint16 id, const QString &text);

    bool operator==(const PowerState &o) const { return id == o.id; }
    bool operator!=(const PowerState &o) const { return id != o.id; }

    // The state of that id; the empty state (id 0) for an unknown id.
    static const PowerState &byId(int id);

    static const PowerState &unknown() { return byId(Unknown); }
    static const PowerState &mainsOnly() { return byId(MainsOnly); }
    static const PowerState &mainsBatteryOk() { return byId(MainsBatteryOk); }
    static const PowerState &onBattery() { return byId(OnBattery); }
    static const PowerState &batteryLow() { return byId(BatteryLow); }
    static const PowerState &batteryFault() { return byId(BatteryFault); }

    qint16 id = Unknown;
    QString text;
};

#endif
