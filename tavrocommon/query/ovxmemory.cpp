/*
 * Gives, for each Orvex memory kind, its size in bytes, a key value and the name shown to the
 * user. For an unknown kind, memSize just returns 0, while the other two report it and return 0 or
 * an empty name.
 */
#include "tavrocommon/query/ovxmemory.h"

#include "genTools/errorhandler.h"

namespace ovx {

int memSize(int kind)
{
    switch (kind) {
    case Nvl: return 128;
    case Mcs: case SNvl: case Emcs: return 256;
    default: return 0;
    }
}

int lowAddressKey(int kind)
{
    switch (kind) {
    case Nvl: return 125;
    case SNvl: return 126;
    case Mcs: return 127;
    case Emcs: return 128;
    default:
        GEH_PURE_VIRTUAL();
        return 0;
    }
}

QString memName(int kind)
{
    switch (kind) {
    case Nvl: return QStringLiteral("RAM энергонезависимой памяти");
    case Mcs: return QStringLiteral("RAM микропроцессора");
    case SNvl: return QStringLiteral("SRAM энергонезависимой памяти");
    case Emcs: return QStringLiteral("ERAM микропроцессора");
    default:
        GEH_PURE_VIRTUAL();
        return QString();
    }
}

} // namespace ovx
