#ifndef TAVROCOMMON_QDEVICE_H
#define TAVROCOMMON_QDEVICE_H

#include <QMutex>
#include <QString>

class PortLog;

// One configured device of the device list.
class QDevice {
public:
    QDevice();
    virtual ~QDevice();

    // The user's name for the device. Query threads read it while the GUI
    // thread may rename the device, so it is guarded.
    QString name() const;
    void setName(const QString &name);

    // Log of the device's port, into which the device's messages go; null
    // for a demo device and for a device without a port. Never creates a port.
    PortLog *portLog() const;
    // Until the device holds its port, its log is given here.
    void setPortLog(PortLog *log);

private:
    Q_DISABLE_COPY(QDevice)

    mutable QMutex m_nameMutex;
    QString m_name;
    PortLog *m_portLog = nullptr;
};

#endif
