/*
 * Derives display values from a state point with the help of its log header: which temperature a
 * loop regulates, how far it is from the loop's set temperature, and the power-supply state.
 */
#include "tavrocommon/statelog/statesnapshot.h"

#include "tavrocommon/statelog/powerstate.h"

double StateSnapshot::controlledTemperatureValue(int n) const
{
    if (n == -1)
        n = header.devInfo.loops().singularIndex();
    const int k = header.controlledTemperatureIndex(n);
    if (k < 0)
        return StatePoint::NoValue;
    // Guards the index against the size of the point's temperature array.
    if (k >= TEMPERATURE_MAX_COUNT) {
        geh::ErrorHandler::instance()->assertFailed(GEH_CONTEXT, QStringLiteral("n < 6"));
        return StatePoint::NoValue;
    }
    return point.t[k];
}

double StateSnapshot::temperatureDeviation(int n) const
{
    if (n == -1)
        n = header.devInfo.loops().singularIndex();
    const double a = controlledTemperatureValue(n);
    // Only loops 0 and 1 have a set temperature in the point.
    if (n < 0 || n > 1)
        return StatePoint::NoValue;
    const double b = point.setTemperature[n];
    if (a == StatePoint::NoValue || b == StatePoint::NoValue)
        return StatePoint::NoValue;
    return a - b;
}

const PowerState &StateSnapshot::batteryStateText() const
{
    const DevInfo &info = header.devInfo;
    // The checks go from most to least severe: a device without a battery, a failed battery, a
    // discharged one, and then which supply is in use.
    if (!info.battery)
        return PowerState::mainsOnly();
    if (point.failure.isBatteryFailed(info))
        return PowerState::batteryFault();
    if (point.failure.isBatteryDischarged(info))
        return PowerState::batteryLow();
    return point.onBattery ? PowerState::onBattery() : PowerState::mainsBatteryOk();
}
