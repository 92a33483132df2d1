#ifndef TAVROCOMMON_EVENTRECEIVERS_H
#define TAVROCOMMON_EVENTRECEIVERS_H

#include <QCoreApplication>
#include <QList>
#include <QMutex>
#include <QMutexLocker>

class QEvent;
class QObject;

// Objects (not owned) that get an event posted on every change of their
// subject; registered and unregistered from any thread. An object is held
// once however often it is added. The event is posted under the lock, so an
// object may be deleted as soon as remove() returns.
class EventReceivers {
public:
    void add(QObject *receiver)
    {
        QMutexLocker lock(&m_mutex);
        if (!m_receivers.contains(receiver))
            m_receivers.append(receiver);
    }
    void remove(QObject *receiver)
    {
        QMutexLocker lock(&m_mutex);
        m_receivers.removeAll(receiver);
    }
    // Posts an event from makeEvent() to each receiver.
    template <typename MakeEvent> void post(MakeEvent makeEvent) const
    {
        QMutexLocker lock(&m_mutex);
        for (QObject *r : m_receivers)
            QCoreApplication::postEvent(r, makeEvent());
    }

private:
    mutable QMutex m_mutex;
    QList<QObject *> m_receivers;
};

#endif
