/*
 * Maps a power-state id to one of six shared constants with display texts. byId returns a
 * reference into a function-local array indexed by id, so each enum value must equal its position
 * in the array.
 */
#include "tavrocommon/statelog/powerstate.h"

PowerState::PowerState(qint16 id_, const QString &text_) : id(id_), text(text_) {}

const PowerState &PowerState::byId(int id)
{
    // Built on first use (thread-safe), never during static initialisation.
    static const PowerState states[] = {
        PowerState(Unknown, QString()),
        PowerState(MainsOnly, QStringLiteral("Питание только от сети")),
        PowerState(MainsBatteryOk, QStringLiteral("Питание от сети, батарея исправна")),
        PowerState(OnBattery, QStringLiteral("Питание от батареи")),
        PowerState(BatteryLow, QStringLiteral("Батарея разряжена")),
        PowerState(BatteryFault, QStringLiteral("Батарея неисправна")),
    };
    // An id out of range, such as -1 or 7, gets the Unknown state.
    if (id < Unknown || id > BatteryFault)
        id = Unknown;
    return states[id];
}
