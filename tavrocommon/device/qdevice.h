#ifndef TAVROCOMMON_QDEVICE_H
#define TAVROCOMMON_QDEVICE_H

// The query engine (tavrocommon/query) is the one lower layer that sees the
// device object, and it uses only these members: name(), isDemo(),
// protocol(), connectStatus(), serialSettings(), address() and setAddress(),
// info(), port(), portLog() and setLastQueryFailed(). Everything else here is
// for the device model and the windows above it.

#include "tavrocommon/query/devaddress.h"
#include "tavrocommon/device/devinfo.h"
#include "tavrocommon/query/devtypes.h"
#include "tavrocommon/link/eventreceivers.h"
#include "tavrocommon/link/serialsettings.h"

#include <QAtomicInt>
#include <QEvent>
#include <QList>
#include <QMutex>
#include <QString>

class Port;
class PortLog;
class QDevice;
class QObject;

// Posted to a device's listeners whenever its connection state, its
// last-query-failed flag or its network address changes.
class DeviceChangedEvent : public QEvent {
public:
    static const QEvent::Type EventType = QEvent::Type(QEvent::User + 1000);
    explicit DeviceChangedEvent(QDevice *d) : QEvent(EventType), device(d) {}
    QDevice *device;
};

// One configured device. It is shared by the GUI thread and the threads that
// work for it (query, connecter and state-monitor threads): the connection
// state, the protocol and the flags are atomic, and the name, address and
// identifications are read and written under the device's lock.
class QDevice {
public:
    enum ConnectStatus { Disconnected = 0, Connecting = 1, Connected = 2, Disconnecting = 3 };

    QDevice();
    virtual ~QDevice();

    bool isDemo() const { return m_demo.loadAcquire() != 0; }
    void setDemo(bool on) { m_demo.storeRelease(on ? 1 : 0); }

    QString name() const;
    void setName(const QString &name);

    SerialSettings serialSettings() const;
    void setSerialSettings(const SerialSettings &s);

    int protocol() const { return m_protocol.loadAcquire(); }
    void setProtocol(int p) { m_protocol.storeRelease(p); }

    int connectStatus() const { return m_status.loadAcquire(); }
    bool isDisconnected() const { return connectStatus() == Disconnected; }
    bool isConnecting() const { return connectStatus() == Connecting; }
    bool isOK() const { return connectStatus() == Connected; }
    // Stores the state and notifies the listeners.
    void setConnectStatus(int status);

    DevAddress address() const;
    // Nothing when equal to the current address; otherwise stores it and
    // notifies. Called from the query thread when an answer reveals the
    // device's number.
    void setAddress(const DevAddress &a);

    // The port of the open line. Not for demo devices.
    Port *port() const;
    // Attaches the open line's port (not owned; the port registry shares it).
    void setPort(Port *port);
    // The log of the device's port, or null for a demo device or without a
    // port (until the device holds its port, the log given by setPortLog).
    // Never creates a port.
    PortLog *portLog() const;
    void setPortLog(PortLog *log);

    // The detected identification when one has been read, else the configured one.
    DevInfo info() const;
    void setDetectedInfo(const DevInfo &info);
    void setConfiguredInfo(const DevInfo &info);

    bool lastQueryFailed() const { return m_lastQueryFailed.loadAcquire() != 0; }
    // Stores the flag; notifies only when it changed.
    void setLastQueryFailed(bool failed);

    // Objects that receive a DeviceChangedEvent on every change; not owned.
    void addListener(QObject *o);
    void removeListener(QObject *o);
    void notifyChanged();

private:
    Q_DISABLE_COPY(QDevice)

    mutable QMutex m_lock;
    EventReceivers m_listeners;
    QAtomicInt m_demo;
    QString m_name;
    Port *m_port = nullptr;
    PortLog *m_portLog = nullptr;
    SerialSettings m_serial;
    QAtomicInt m_protocol;
    QAtomicInt m_status;
    QAtomicInt m_lastQueryFailed;
    DevAddress m_address;
    DevInfo m_detected;
    DevInfo m_configured;
};

#endif
