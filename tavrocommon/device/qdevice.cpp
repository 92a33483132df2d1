#include "tavrocommon/device/qdevice.h"
#include "tavrocommon/device/demodata.h"

#include "genTools/errorhandler.h"
#include "tavrocommon/link/port.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QObject>

QDevice::QDevice() : m_address(true, 255) {}

QDevice::~QDevice() { DemoData::forget(this); } // its demo parameters go with it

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
        if (a == m_address)
            return;
        // Only valid numbers are learned from answers; a fresh device starts
        // with the invalid 255, so the new address is the one checked.
        if (!a.isValid())
            geh::ErrorHandler::instance()->assertFailed(GEH_CONTEXT, QStringLiteral("m_address.isValid()"));
        m_address = a;
    }
    notifyChanged();
}

Port *QDevice::port() const
{
    if (isDemo()) {
        geh::ErrorHandler::instance()->assertFailed(GEH_CONTEXT, QStringLiteral("!isDemo()"));
        return nullptr;
    }
    QMutexLocker l(&m_lock);
    Port *p = m_port;
    l.unlock();
    if (!p)
        geh::ErrorHandler::instance()->assertFailed(GEH_CONTEXT, QStringLiteral("!m_port.isNull()"));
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
    if (m_lastQueryFailed.fetchAndStoreOrdered(failed ? 1 : 0) != (failed ? 1 : 0))
        notifyChanged();
}

void QDevice::addListener(QObject *o)
{
    m_listeners.add(o);
}

void QDevice::removeListener(QObject *o)
{
    m_listeners.remove(o);
}

void QDevice::notifyChanged()
{
    m_listeners.post([this] { return new DeviceChangedEvent(this); });
}
