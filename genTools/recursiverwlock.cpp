/*
 * Implements the reentrant read-write lock with one mutex, one wait condition, the writer's thread
 * handle with a depth counting all its holds, and a hash of per-thread read counts. Taking the
 * lock either raises the caller's own count or waits for the writer, or for the writer and every
 * reader, to leave. Unlock undoes one hold and wakes waiters once the lock is free.
 */
#include "genTools/recursiverwlock.h"

#include "genTools/errorhandler.h"

#include <QThread>

void RecursiveRwLock::lockForRead()
{
    const Qt::HANDLE self = QThread::currentThreadId();
    QMutexLocker lock(&m_mutex);
    if (m_writer == self) {
        ++m_writerDepth;
        return;
    }
    auto it = m_readers.find(self);
    if (it != m_readers.end()) {
        ++it.value();
        return;
    }
    while (m_writer)
        m_changed.wait(&m_mutex);
    m_readers.insert(self, 1);
}

void RecursiveRwLock::lockForWrite()
{
    const Qt::HANDLE self = QThread::currentThreadId();
    QMutexLocker lock(&m_mutex);
    if (m_writer == self) {
        ++m_writerDepth;
        return;
    }
    GEH_ASSERT(!m_readers.contains(self));
    while (m_writer || !m_readers.isEmpty())
        m_changed.wait(&m_mutex);
    m_writer = self;
    m_writerDepth = 1;
}

void RecursiveRwLock::unlock()
{
    const Qt::HANDLE self = QThread::currentThreadId();
    QMutexLocker lock(&m_mutex);
    if (m_writer == self) {
        if (--m_writerDepth == 0) {
            m_writer = nullptr;
            m_changed.wakeAll();
        }
        return;
    }
    auto it = m_readers.find(self);
    if (!GEH_CHECK(it != m_readers.end()))
        return;
    if (--it.value() == 0) {
        m_readers.erase(it);
        if (m_readers.isEmpty())
            m_changed.wakeAll();
    }
}
