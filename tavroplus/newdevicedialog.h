#ifndef TAVROPLUS_NEWDEVICEDIALOG_H
#define TAVROPLUS_NEWDEVICEDIALOG_H

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QDevice;

// The new-device dialog (DevConnectDlg) as the main window's add command
// runs it: given the devices and their names already in the list and a
// proposed name, the new device (the caller owns it) or null when the user
// cancelled.
QDevice *runNewDeviceDialog(const QList<QDevice *> &devices, const QStringList &names, const QString &name);

// Tests answer the dialog through a hook; an empty hook brings the dialog back.
typedef std::function<QDevice *(const QStringList &names, const QString &name)> NewDeviceDialogHook;
void setNewDeviceDialogHook(const NewDeviceDialogHook &hook);

#endif
