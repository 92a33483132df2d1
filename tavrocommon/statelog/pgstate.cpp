/*
 * Picks the state group class from the device's family and model number and returns a new one. The
 * Mirel 25 is tested first, and the Mirel 225, Tavro 210 and Tavro 110 share the Modbus class.
 */
#include "tavrocommon/statelog/pgstate.h"

#include "genTools/errorhandler.h"
#include "tavrocommon/device/devinfo.h"
#include "tavrocommon/statelog/pgstate10.h"
#include "tavrocommon/statelog/pgstate20.h"
#include "tavrocommon/statelog/pgstatemb.h"
#include "tavrocommon/statelog/pgstatemirel120.h"
#include "tavrocommon/statelog/pgstatemirel25.h"

PGState *PGState::create(const DevInfo &info)
{
    if (info.isMirel(25))
        return new PGStateMirel25;
    // PGStateMB adds nothing to PGStateStd except its own type and clone.
    if (info.isMirel(225) || info.isTavro(210) || info.isTavro(110))
        return new PGStateMB(info);
    if (info.isTavro(20))
        return new PGState20(info);
    if (info.isTavro(10))
        return new PGState10(info);
    if (info.isMirel(120))
        return new PGStateMirel120(info);
    GEH_SET_LAST_ERROR(QStringLiteral("Неподдерживаемый тип устройства (%1 модель)").arg(info.model), QString());
    return nullptr;
}
