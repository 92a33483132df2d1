#ifndef GENTOOLS_RECURSIVERWLOCK_H
#define GENTOOLS_RECURSIVERWLOCK_H

#include <QHash>
#include <QMutex>
#include <QWaitCondition>

// Read-write lock that a thread may take again while it holds it: the writer
// may take the write or the read lock again, a reader the read lock. A reader
// must not ask for the write lock (that would wait for itself).
class RecursiveRwLock {
public:
    void lockForRead();
    void lockForWrite();
    void unlock();

private:
    QMutex m_mutex;
    QWaitCondition m_changed;
    Qt::HANDLE m_writer = nullptr;
    int m_writerDepth = 0; // write and read holds of the writer
    QHash<Qt::HANDLE, int> m_readers;
};

class RwReadLocker {
public:
    explicit RwReadLocker(RecursiveRwLock &lock) : m_lock(lock) { m_lock.lockForRead(); }
    ~RwReadLocker() { m_lock.unlock(); }
    RwReadLocker(const RwReadLocker &) = delete;
    RwReadLocker &operator=(const RwReadLocker &) = delete;

private:
    RecursiveRwLock &m_lock;
};

class RwWriteLocker {
public:
    explicit RwWriteLocker(RecursiveRwLock &lock) : m_lock(lock) { m_lock.lockForWrite(); }
    ~RwWriteLocker() { m_lock.unlock(); }
    RwWriteLocker(const RwWriteLocker &) = delete;
    RwWriteLocker &operator=(const RwWriteLocker &) = delete;

private:
    RecursiveRwLock &m_lock;
};

#endif
