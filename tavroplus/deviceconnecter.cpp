/*
 * Connects one device on the worker thread, with a message printer kept alive for the whole
 * connect(false) call.
 */
#include "tavroplus/deviceconnecter.h"

#include "tavrocommon/device/qdevice.h"
#include "tavrocommon/query/devicemessageprinter.h"

#include "genTools/errorhandler.h"

DeviceConnecter::DeviceConnecter(QDevice *d) : m_device(d)
{
    GEH_ASSERT(d);
}

void DeviceConnecter::run()
{
    if (!m_device)
        return;
    DeviceMessagePrinter printer(m_device);
    m_device->connect(false);
}
