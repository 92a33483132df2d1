#ifndef TAVROCOMMON_OVXMEMORY_H
#define TAVROCOMMON_OVXMEMORY_H

#include <QString>

// The four memories of an Orvex controller.
namespace ovx {

enum MemoryKind { Nvl = 0, Mcs = 1, SNvl = 2, Emcs = 3 };

// Size of the memory in bytes, 0 for an unknown kind.
int memSize(int kind);
// The parameter of the memory's first byte (address 0), 0 for an unknown kind.
int lowAddressKey(int kind);
// Display name of the memory, empty for an unknown kind.
QString memName(int kind);

} // namespace ovx

#endif
