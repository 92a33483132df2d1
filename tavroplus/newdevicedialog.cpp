#include "tavroplus/newdevicedialog.h"

namespace {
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

QDevice *runNewDeviceDialog(QWidget *parent, const QStringList &names, const QString &name)
{
    if (hook())
        return hook()(names, name);
    Q_UNUSED(parent);
    // NEW-DEVICE DIALOG SEAM: DevConnectDlg is not in this build yet; until
    // it is, the add command offers no dialog and adds nothing.
    return nullptr;
}
