/*
 * Keeps one process-wide replaceable chooser: chooseArchiveDevice() calls it when set, and
 * otherwise runs the connection dialog, returning its device only on acceptance.
 */
#include "tavroarc/devicechooser.h"

#include "tavrocommon/device/devconnectdlg.h"

namespace arc {

namespace {
std::function<QDevice *()> &hook()
{
    static std::function<QDevice *()> h;
    return h;
}
} // namespace

void setArchiveDeviceChooser(const std::function<QDevice *()> &h)
{
    hook() = h;
}

QDevice *chooseArchiveDevice()
{
    if (hook())
        return hook()();
    DevConnectDlg dlg(nullptr, QString());
    if (dlg.exec() != QDialog::Accepted)
        return nullptr;
    return dlg.device();
}

} // namespace arc
