#ifndef TAVROPLUS_DEVICECONNECTER_H
#define TAVROPLUS_DEVICECONNECTER_H

#include <QThread>

class QDevice;

// Connects one device in a thread of its own (connect-all). The thread's
// messages go to the device's port log, not to message boxes.
class DeviceConnecter : public QThread {
    Q_OBJECT
public:
    explicit DeviceConnecter(QDevice *d);

    QDevice *device() const { return m_device; }

protected:
    void run() override;

private:
    QDevice *m_device;
};

#endif
