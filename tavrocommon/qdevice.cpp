/*
 * Keeps one device's state behind one mutex, so query threads and the GUI thread can both read and
 * change it, while the connect status and last-query flag are atomics. Changes post a
 * DeviceChangedEvent to each registered listener; the list is copied under the lock and the events
 * are posted after the lock is released.
 */
#include "tavrocommon/qdevice.h"

#include "genTools/errorhandler.h"
#include "tavrocommon/port.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QObject>

QDevice::QDevice() : m_address(true, 255) {}

QDevice::~QDevice() = default;

QString QDevice::name() const
{
    QMutexLocker l(&m_lock);
    return m_name;
}

void QDevice::setName(const QString &name)
{
    QMutexLocker l(&m_lock);
    m_name = name;
}

SerialSettings QDevice::serialSettings() const
{
    QMutexLocker l(&m_lock);
    return m_serial;
}

void QDevice::setSerialSettings(const SerialSettings &s)
{
    QMutexLocker l(&m_lock);
    m_serial = s;
}

void QDevice::setConnectStatus(int status)
{
    m_status.storeRelease(status);
    notifyChanged();
}

DevAddress QDevice::address() const
{
    QMutexLocker l(&m_lock);
    return m_address;
}

void QDevice::setAddress(const DevAddress &a)
{
    {
        QMutexLocker l(&m_lock);
        // An equal address returns before the assertion, and no listener is notified.
        if (a == m_address)
            return;
        // Only valid numbers are learned from answers.
        const bool valid = a.isValid();
        GEH_ASSERT(valid);
        m_address = a;
    }
    notifyChanged();
}

Port *QDevice::port() const
{
    const bool demo = isDemo();
    // A demo device gets null from this check.
    if (!GEH_CHECK(!demo))
        return nullptr;
    QMutexLocker l(&m_lock);
    Port *p = m_port;
    // The lock is released before the check, so the error handling does not run while the lock is
    // held.
    l.unlock();
    if (!GEH_CHECK(p))
        return nullptr;
    return p;
}

void QDevice::setPort(Port *port)
{
    QMutexLocker l(&m_lock);
    m_port = port;
}

PortLog *QDevice::portLog() const
{
    if (isDemo())
        return nullptr;
    QMutexLocker l(&m_lock);
    // The log of a held port takes precedence over one given by setPortLog.
    return m_port ? m_port->log() : m_portLog;
}

void QDevice::setPortLog(PortLog *log)
{
    QMutexLocker l(&m_lock);
    m_portLog = log;
}

DevInfo QDevice::info() const
{
    QMutexLocker l(&m_lock);
    // Detected info replaces configured info once a family has been detected.
    return m_detected.family != DevInfo::NoFamily ? m_detected : m_configured;
}

void QDevice::setDetectedInfo(const DevInfo &info)
{
    QMutexLocker l(&m_lock);
    m_detected = info;
}

void QDevice::setConfiguredInfo(const DevInfo &info)
{
    QMutexLocker l(&m_lock);
    m_configured = info;
}

void QDevice::setLastQueryFailed(bool failed)
{
    // Notifies only when the stored value changes; failing twice in a row posts one event.
    if (m_lastQueryFailed.fetchAndStoreOrdered(failed ? 1 : 0) != (failed ? 1 : 0))
        notifyChanged();
}

void QDevice::addListener(QObject *o)
{
    QMutexLocker l(&m_lock);
    m_listeners.append(o);
}

void QDevice::removeListener(QObject *o)
{
    QMutexLocker l(&m_lock);
    m_listeners.removeAll(o);
}

void QDevice::notifyChanged()
{
    QMutexLocker l(&m_lock);
    const QList<QObject *> listeners = m_listeners;
    l.unlock();
    for (QObject *o : listeners)
        QCoreApplication::postEvent(o, new DeviceChangedEvent(this));
}
