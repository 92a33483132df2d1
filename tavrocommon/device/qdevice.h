#ifndef TAVROCOMMON_QDEVICE_H
#define TAVROCOMMON_QDEVICE_H

// The query engine (tavrocommon/query) is the one lower layer that sees the
// device object, and it uses only these members: name(), isDemo(),
// protocol(), connectStatus(), serialSettings(), address() and setAddress(),
// info(), port(), portLog() and setLastQueryFailed(). Everything else here is
// for the device model and the windows above it.

#include "tavrocommon/device/devfailurestate.h"
#include "tavrocommon/device/devinfo.h"
#include "tavrocommon/link/connectoptions.h"
#include "tavrocommon/link/eventreceivers.h"
#include "tavrocommon/link/portregistry.h"
#include "tavrocommon/link/serialsettings.h"
#include "tavrocommon/query/devaddress.h"
#include "tavrocommon/query/devtypes.h"

#include <QAtomicInt>
#include <QEvent>
#include <QIcon>
#include <QList>
#include <QMutex>
#include <QRecursiveMutex>
#include <QString>
#include <QUuid>

class FailureCode;
class LogMetaData;
class Port;
class PortLog;
class QDataStream;
class QDevice;
class QObject;

// Posted to a device's listeners whenever its connection state, its
// last-query-failed flag, its failure level or its network address changes,
// and when its owner asks for it (after a rename).
class DeviceChangedEvent : public QEvent {
public:
    static const QEvent::Type EventType = QEvent::Type(QEvent::User + 1000);
    explicit DeviceChangedEvent(QDevice *d) : QEvent(EventType), device(d) {}
    QDevice *device;
};

// One configured device. It is shared by the GUI thread and the threads that
// work for it (query, connecter and state-monitor threads): the connection
// state, the protocol and the flags are atomic, the name, address, line and
// identifications are read and written under the device's lock, and the
// failure state under its own recursive mutex.
//
// Connecting:   0 -> connect() -> 1 -> identified -> 2
// Disconnecting: 2 -> deactivate() -> 3 -> disconnect() -> 0
// The owner deletes a device only when it is disconnected.
class QDevice {
public:
    enum ConnectStatus { Disconnected = 0, Connecting = 1, Connected = 2, Disconnecting = 3 };

    QDevice();
    virtual ~QDevice();

    // A new device on this line with this protocol (0: detect on connecting)
    // and address. The device list model names it.
    static QDevice *createDevice(const ConnectOptions &options, int protocol, const DevAddress &address);
    // A demo device of the given identification; it never opens a line.
    static QDevice *createDemoDevice(const DevInfo &info);

    bool isDemo() const { return m_demo.loadAcquire() != 0; }
    void setDemo(bool on) { m_demo.storeRelease(on ? 1 : 0); }

    // The device's uuid; a fresh random one is made and kept when none is set.
    QUuid uuid();
    QUuid storedUuid() const;

    QString name() const;
    void setName(const QString &name);

    ConnectOptions connectOptions() const;
    void setConnectOptions(const ConnectOptions &options);

    SerialSettings serialSettings() const;
    void setSerialSettings(const SerialSettings &s);

    int protocol() const { return m_protocol.loadAcquire(); }
    void setProtocol(int p) { m_protocol.storeRelease(p); }

    int reserved() const { return m_reserved; }

    int connectStatus() const { return m_status.loadAcquire(); }
    bool isDisconnected() const { return connectStatus() == Disconnected; }
    bool isConnecting() const { return connectStatus() == Connecting; }
    bool isOK() const { return connectStatus() == Connected; }
    // Stores the state and notifies the listeners (for rigs that attach a
    // port of their own; devices change state through connect and disconnect).
    void setConnectStatus(int status);

    DevAddress address() const;
    // Nothing when equal to the current address; otherwise stores it and
    // notifies. Called from the query thread when an answer reveals the
    // device's number.
    void setAddress(const DevAddress &a);

    // A demo device or one with a serial port name or a named remote line.
    bool isConfigured() const;

    // The port of the open line. Not for demo devices.
    Port *port() const;
    // Attaches a port that the caller owns, in place of the line's shared
    // port (rigs that carry frames in memory); null detaches it.
    void setPort(Port *port);
    // The log of the device's port, or null for a demo device or without a
    // port (until the device holds its port, the log given by setPortLog).
    // Never creates a port.
    PortLog *portLog() const;
    void setPortLog(PortLog *log);

    // The detected identification when one has been read, else the configured one.
    DevInfo info() const;
    DevInfo detectedInfo() const;
    DevInfo configuredInfo() const;
    void setDetectedInfo(const DevInfo &info);
    void setConfiguredInfo(const DevInfo &info);
    // The model's program runs at least one loop.
    bool hasProgram() const;

    // Opens the line and identifies the device, detecting protocol, speed and
    // address first when the protocol is not set. interactive: a connection
    // the user asked for in the GUI thread (progress window, failures and
    // firmware warnings shown in boxes). False when the device is not
    // connected afterwards.
    bool connect(bool interactive);
    // First half of disconnecting: state 3, so that running work stops.
    void deactivate();
    // Releases the line: state 0.
    void disconnect();

    bool lastQueryFailed() const { return m_lastQueryFailed.loadAcquire() != 0; }
    // Stores the flag; notifies only when it changed.
    void setLastQueryFailed(bool failed);

    // Failure state, under the device's recursive mutex.
    DevFailureState failureState() const;
    void updateFailureState(const FailureCode &current, const LogMetaData &header);
    // The user has seen `shown` (a copy taken when it was displayed).
    void setFailureStateReaded(const DevFailureState &shown);

    // Connection icon, its resource name, the line's name for the list and
    // the two-line tool tip.
    QIcon connectIcon() const;
    QString connectIconName() const;
    QString channelName() const;
    QString toolTipStr() const;

    // Objects that receive a DeviceChangedEvent on every change; not owned.
    void addListener(QObject *o);
    void removeListener(QObject *o);
    void notifyChanged();

    // The text of the warning given when the identified model is not supported.
    static QString unsupportedModelText();

private:
    Q_DISABLE_COPY(QDevice)
    friend QDataStream &operator<<(QDataStream &s, const QDevice &v);
    friend QDataStream &operator>>(QDataStream &s, QDevice &v);

    bool detect(int flags);
    bool identify(int flags);
    void warnUnsupported();

    mutable QMutex m_lock;
    mutable QRecursiveMutex m_failureMutex;
    EventReceivers m_listeners;
    QUuid m_uuid;
    QAtomicInt m_demo;
    QString m_name;
    ConnectOptions m_options;
    PortRef m_portRef;
    Port *m_port = nullptr;
    PortLog *m_portLog = nullptr;
    SerialSettings m_serial;
    QAtomicInt m_protocol;
    QAtomicInt m_status;
    DevFailureState m_failure;
    QAtomicInt m_lastQueryFailed;
    DevAddress m_address;
    DevInfo m_detected;
    DevInfo m_configured;
    qint32 m_reserved = 0;
};

// The device record of the device list (devlistprovider.cpp): demo flag,
// name, serial settings, connect options, protocol, address, reserved word,
// uuid and identification (the detected one when there is one). The reader
// follows the file version of the SmartDataStream it reads from.
QDataStream &operator<<(QDataStream &s, const QDevice &v);
QDataStream &operator>>(QDataStream &s, QDevice &v);

#endif
