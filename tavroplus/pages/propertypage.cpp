/*
 * Base of the device pages: keeps the device pointer, guards the editors against wheel scrolling
 * and holds a load state that setLoaded only moves forward, emitting loadStateChanged on each
 * change.
 */
#include "tavroplus/pages/propertypage.h"

#include "tavrocommon/device/programinfo.h"
#include "tavrocommon/device/qdevice.h"

#include "guiTools/wheelguard.h"
#include "genTools/errorhandler.h"

PropertyPage::PropertyPage(QDevice *d, QWidget *parent) : QWidget(parent), m_device(d)
{
    // Scrolling the page over its editors must not change their values.
    WheelGuard::guard(this);
}

bool PropertyPage::isDeviceReady() const
{
    if (!m_device)
        return false;
    const DevInfo info = m_device->info();
    return ProgramInfo(info.model, info.program).circuitCount() > 0;
}

void PropertyPage::setLoaded(bool ok)
{
    switch (m_loadState) {
    case Loading:
    case Retrying: {
        // A failure while already Retrying changes nothing and emits nothing, and once Loaded the
        // state no longer changes.
        const int next = ok ? Loaded : Retrying;
        if (next != m_loadState) {
            m_loadState = next;
            emit loadStateChanged();
        }
        break;
    }
    case Loaded:
        break;
    default:
        GEH_ASSERT(0);
    }
}
