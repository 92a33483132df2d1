#ifndef TAVROCOMMON_DEVPROTOCOL_H
#define TAVROCOMMON_DEVPROTOCOL_H

namespace dev {

// Line protocol of a device, as the device list stores it.
enum Protocol { NoProtocol = 0, Orvex = 1, Modbus = 2 };

} // namespace dev

#endif
