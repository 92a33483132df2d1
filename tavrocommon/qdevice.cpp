#include "tavrocommon/qdevice.h"

#include <QMutexLocker>

QDevice::QDevice() = default;
QDevice::~QDevice() = default;

QString QDevice::name() const
{
    QMutexLocker lock(&m_nameMutex);
    return m_name;
}

void QDevice::setName(const QString &name)
{
    QMutexLocker lock(&m_nameMutex);
    m_name = name;
}

PortLog *QDevice::portLog() const
{
    return m_portLog;
}

void QDevice::setPortLog(PortLog *log)
{
    m_portLog = log;
}
