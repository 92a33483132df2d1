/*
 * Keeps one reference-counted Port per port name for the whole process. create() either hands out
 * an already open, compatible port with its count raised, or marks the name busy under the mutex
 * and then builds and opens the kind of port the line type asks for, with the mutex released.
 * remove() lowers the count, and the last user finalizes and deletes the port under the same busy
 * mark. PortRef wraps a single reference, taking it through create() and giving it back through
 * remove().
 */
#include "tavrocommon/link/portregistry.h"

#include "tavrocommon/link/inetport.h"
#include "tavrocommon/link/mdmport.h"
#include "tavrocommon/link/qtport.h"
#include "tavrocommon/link/serilo.h"

#include "genTools/errorhandler.h"
#include "guiTools/smartsettings.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QThread>

PortRegistry *PortRegistry::instance()
{
    static PortRegistry registry;
    return &registry;
}

bool PortRegistry::compatible(const ConnectOptions &existing, const ConnectOptions &options, QString *error)
{
    // Any two non-modem lines may share a port, so only modem lines are checked; error must not be
    // null whenever false can be returned.
    const bool modemA = existing.line.type == CommSettings::Csd;
    const bool modemB = options.line.type == CommSettings::Csd;
    if (!modemA && !modemB)
        return true;
    // A modem line carries one call: only devices reached by the same
    // number may ride it.
    if (modemA && modemB && existing.line.number == options.line.number)
        return true;
    // The text describes what already holds the port, so a modem request on a line held directly
    // reports the direct connection.
    const QString busyWith = modemA ? QStringLiteral("модемное соединение с номером %1").arg(existing.line.number)
                                    : QStringLiteral("прямое подключение");
    *error = QStringLiteral("Порт %1 уже занят: %2").arg(existing.portName(), busyWith);
    return false;
}

Port *PortRegistry::create(const ConnectOptions &options)
{
    const QString name = options.portName();
    // Each pass either returns, or breaks out to open the line with the name marked busy by this
    // thread, or sleeps and retries while another thread holds the mark.
    for (;;) {
        {
            QMutexLocker lock(&mutex);
            const auto owner = busy.constFind(name);
            if (owner != busy.constEnd() && owner.value() == QThread::currentThread()) {
                // Re-entered while this very thread opens or closes the
                // line further down its stack: waiting here would never end.
                lock.unlock();
                GEH_SET_LAST_ERROR(QStringLiteral("Порт %1 сейчас открывается или закрывается, "
                                                  "подключение к нему не выполнено. Повторите попытку позже")
                                       .arg(name),
                                   QString());
                GEH_SHOW_LAST_ERROR();
                return nullptr;
            }
            if (owner == busy.constEnd()) {
                // The first registered port with the same name decides; the busy mark keeps a name
                // from being registered twice.
                for (auto it = map.begin(); it != map.end(); ++it) {
                    if (it.key()->options().portName() != name)
                        continue;
                    QString error;
                    if (!compatible(it.key()->options(), options, &error)) {
                        lock.unlock();
                        GEH_SET_LAST_ERROR(error, QString());
                        GEH_SHOW_LAST_ERROR();
                        return nullptr;
                    }
                    ++it.value();
                    return it.key();
                }
                busy.insert(name, QThread::currentThread());
                break;
            }
        }
        // Another caller is opening or closing this line: wait for it.
        QThread::msleep(1);
        QCoreApplication::processEvents();
    }

    Port *port;
    switch (options.line.type) {
    case CommSettings::Csd:
        port = new MdmPort(options);
        break;
    case CommSettings::Tcp:
        port = new InetPort(options);
        break;
    default:
        // Other line types are serial lines; the global setting, true when absent, picks Serilo
        // over QtPort.
        if (SmartSettings(SmartSettings::Global).value(QStringLiteral("Connect/Serilo"), true).toBool())
            port = new Serilo(options);
        else
            port = new QtPort(options);
        break;
    }
    const bool ok = port->open(true);
    if (!ok) {
        delete port;
        port = nullptr;
    } else if (port->thread() != Port::applicationThread()) {
        // Opened by a worker (a connecter thread) that may end before the
        // line's first exchange: the port lives in the application's thread.
        port->toApplicationThread();
    }
    // The busy mark is removed whether or not the open worked, so waiting callers retry and, after
    // a failure, try to open the line themselves.
    QMutexLocker lock(&mutex);
    busy.remove(name);
    if (port)
        map.insert(port, 1);
    return port;
}

void PortRegistry::remove(Port *port)
{
    QString name;
    {
        QMutexLocker lock(&mutex);
        if (!map.contains(port)) {
            geh::ErrorHandler::instance()->assertFailed(GEH_CONTEXT, QStringLiteral("map.contains(v)"));
            return;
        }
        if (--map[port] > 0)
            return;
        map.remove(port);
        name = port->options().portName();
        // The port is out of the map but its name is marked busy, so a create() for the same name
        // during finalize waits instead of opening a second port on a line that is still closing.
        busy.insert(name, QThread::currentThread());
    }
    port->finalize();
    delete port;
    QMutexLocker lock(&mutex);
    busy.remove(name);
}

ConnectOptions PortRegistry::connectOptions(const QString &name)
{
    QMutexLocker lock(&mutex);
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        if (it.key()->options().portName() == name)
            return it.key()->options();
    return ConnectOptions(QString());
}

int PortRegistry::userCount(Port *port)
{
    QMutexLocker lock(&mutex);
    return map.value(port, 0);
}

bool PortRef::connect(const ConnectOptions &options)
{
    GEH_ASSERT(!p);
    p = PortRegistry::instance()->create(options);
    return p != nullptr;
}

void PortRef::release()
{
    if (p) {
        Port *held = p;
        // The reference is nulled before remove(), whose finalize processes events through lockIO,
        // so code run meanwhile sees this PortRef as empty.
        p = nullptr;
        PortRegistry::instance()->remove(held);
    }
}

ConnectOptions PortRef::connectOptions(const QString &name)
{
    return PortRegistry::instance()->connectOptions(name);
}

Port *PortRef::operator->() const
{
    GEH_ASSERT(p);
    return p;
}
