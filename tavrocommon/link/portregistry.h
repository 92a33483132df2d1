#ifndef TAVROCOMMON_PORTREGISTRY_H
#define TAVROCOMMON_PORTREGISTRY_H

#include "tavrocommon/link/connectoptions.h"

#include <QMap>
#include <QMutex>
#include <QString>

class Port;
class QThread;

// The process-wide registry of open ports: one port per line, shared by all
// devices on it, opened by the first user and finalized after the last.
//
// The mutex guards only the map and is never held while a port opens or
// closes (a modem dial takes up to a minute and a half) nor while events are
// processed. A line being opened or closed is marked busy meanwhile; other
// callers for that line wait (processing events) until it is settled, so one
// line never gets two ports. A caller re-entered from an event handler of the
// very thread that is opening or closing the line cannot wait for itself: it
// is refused with an error at once.
class PortRegistry {
public:
    static PortRegistry *instance();

    // The shared open port of the line, or null (the error has been shown).
    Port *create(const ConnectOptions &options);
    // One user less; the last one finalizes and deletes the port.
    void remove(Port *port);
    // Options of the open port with that registry name, else empty options.
    ConnectOptions connectOptions(const QString &name);

    // Users of a registered port (0 when not registered).
    int userCount(Port *port);

private:
    PortRegistry() = default;
    // Whether options may share the open port made with existing; sets the
    // error text when not.
    static bool compatible(const ConnectOptions &existing, const ConnectOptions &options, QString *error);

    QMutex mutex;
    QMap<Port *, int> map;
    QMap<QString, QThread *> busy; // lines being opened or closed, by whom
};

// A device's reference to its shared port.
class PortRef {
public:
    PortRef() = default;
    ~PortRef() = default;

    bool connect(const ConnectOptions &options);
    void release();
    static ConnectOptions connectOptions(const QString &name);

    Port *operator->() const;
    Port *get() const { return p; }
    bool isNull() const { return !p; }

private:
    Q_DISABLE_COPY(PortRef)
    Port *p = nullptr;
};

#endif
