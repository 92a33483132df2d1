#include "tavrocommon/query/devicemessageprinter.h"

#include "tavrocommon/link/portlog.h"
#include "tavrocommon/device/qdevice.h"

DeviceMessagePrinter::DeviceMessagePrinter(QDevice *device) : m_printer(&DeviceMessagePrinter::print, device)
{
    // The printer stays ours: the handler neither deletes nor outlives it.
    geh::ErrorHandler::instance()->setPrinter(&m_printer, true, false);
}

DeviceMessagePrinter::~DeviceMessagePrinter()
{
    geh::ErrorHandler::instance()->removeThreadPrinters();
}

QString DeviceMessagePrinter::logText(const QString &title, const QString &deviceName, const QString &text,
                                      const QString &details)
{
    // One pass over the pattern: a "%1" inside a text stays as it is.
    QString line = QStringLiteral("%1 (\"%2\", thread=%3)\n%4").arg(title, deviceName, geh::threadText(), text);
    if (!details.isEmpty())
        line += QLatin1Char('\n') + details;
    return line;
}

void DeviceMessagePrinter::print(void *device, const QString &title, const QString &text, const QString &details,
                                 int)
{
    // The custom printer has already put the report on the console.
    QDevice *dev = static_cast<QDevice *>(device);
    if (!dev)
        return;
    if (PortLog *log = dev->portLog())
        log->add(logText(title, dev->name(), text, details));
}
