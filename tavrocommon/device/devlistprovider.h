#ifndef TAVROCOMMON_DEVLISTPROVIDER_H
#define TAVROCOMMON_DEVLISTPROVIDER_H

#include <QList>
#include <QString>

class QDevice;

// The configurator's device list, kept across restarts in "./state/devlist"
// (relative to the working directory): a SmartDataStream of the device-list
// kind holding the file version (2 written; 0, 1 and 2 read), the number of
// devices and one device record each (QDevice's stream operators).
//
// A list written by a newer program is neither read nor overwritten. A list
// that could be read only in part is copied to "./state/devlist.bak" before
// it is first overwritten, so that what could not be read is not lost.

// Reads the list and appends its devices to the empty list given. True also
// when there is no file; false after a reported failure (the devices read
// before a broken record stay in the list).
bool restoreDeviceList(QList<QDevice *> &devices);
// Whether the file may be overwritten by this program.
bool checkIfCanSave();
// Writes the whole list; the old list stays intact when writing fails.
bool saveDeviceList(const QList<QDevice *> &devices);

// The file names.
QString deviceListFileName();
QString deviceListBackupName();
// Whether the last restore left something behind that the next save keeps
// in the backup.
bool deviceListRestoreIncomplete();

#endif
