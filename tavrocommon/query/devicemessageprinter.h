#ifndef TAVROCOMMON_DEVICEMESSAGEPRINTER_H
#define TAVROCOMMON_DEVICEMESSAGEPRINTER_H

#include "genTools/errorhandler.h"

class QDevice;

// Routes the reports of a thread that works for one device (connecter, query
// and state monitor threads) to the console and the device's port log, never
// to a message box. Create it on the stack at the top of the thread's body:
//
//   void QueryThread::run() { DeviceMessagePrinter printer(m_device); ... }
class DeviceMessagePrinter {
public:
    explicit DeviceMessagePrinter(QDevice *device);
    ~DeviceMessagePrinter();

    // The port-log text of a report:
    // title ("name", thread=0x0000ABCD)\ntext[\ndetails]
    static QString logText(const QString &title, const QString &deviceName, const QString &text,
                           const QString &details);

private:
    Q_DISABLE_COPY(DeviceMessagePrinter)
    static void print(void *device, const QString &title, const QString &text, const QString &details, int type);

    geh::QCustomMessagePrinter m_printer;
};

#endif
