#ifndef TAVROPLUS_DEVICELISTSAVER_H
#define TAVROPLUS_DEVICELISTSAVER_H

class QDevice;

// Writes the device-list file of the main window whose list holds the
// device, so that a changed address or line setting survives a restart.
// False when no such window exists or the write failed.
bool saveDeviceListOf(QDevice *d);

#endif
