#ifndef TAVROARC_DEVICECHOOSER_H
#define TAVROARC_DEVICECHOOSER_H

#include <functional>

class QDevice;

namespace arc {

// Asks for the device to read an archive from (the device dialog, without a
// name field); the caller owns the device. Null when the dialog was refused.
QDevice *chooseArchiveDevice();

// Tests replace the dialog; an empty hook brings it back.
void setArchiveDeviceChooser(const std::function<QDevice *()> &hook);

} // namespace arc

#endif
