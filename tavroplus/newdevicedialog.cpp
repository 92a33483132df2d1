/*
 * Runs the new-device dialog, or, when a test has set a hook, calls the hook instead so that no
 * window opens; the hook gets the names but not the devices.
 */
#include "tavroplus/newdevicedialog.h"

#include "tavrocommon/device/devconnectdlg.h"

namespace {
// A function-local static, so the hook exists on first use and stays empty until set.
NewDeviceDialogHook &hook()
{
    static NewDeviceDialogHook h;
    return h;
}
} // namespace

void setNewDeviceDialogHook(const NewDeviceDialogHook &h)
{
    hook() = h;
}

QDevice *runNewDeviceDialog(const QList<QDevice *> &devices, const QStringList &names, const QString &name)
{
    if (hook())
        return hook()(names, name);
    DevConnectDlg dlg(&names, name);
    dlg.setDevices(devices);
    if (dlg.exec() != QDialog::Accepted)
        return nullptr;
    return dlg.device();
}
