/*
 * Runs the polling loop of StateMonitor and its stop handshake. go() takes the one-slot semaphore
 * and starts the thread. run() reads into a private monitor log, merges it under the mutex into
 * the shared log, and releases the semaphore only when it leaves. waitForStop() polls that
 * semaphore to learn that the thread has ended. The stop and single-shot flags are atomics that
 * the GUI thread sets and run() checks between reads and every 5 ms while waiting.
 */
#include "tavrocommon/statelog/statemonitor.h"

#include "genTools/errorhandler.h"
#include "genTools/traces.h"
#include "tavrocommon/device/qdevice.h"
#include "tavrocommon/link/multistageprogress.h"
#include "tavrocommon/query/devicemessageprinter.h"

#include <QCoreApplication>
#include <QElapsedTimer>

StateMonitor::StateMonitor(QDevice *device)
    : QThread(nullptr),
      m_device(device),
      m_log(StateLog::Monitor),
      m_mutex(QMutex::Recursive),
      m_sem(1),
      m_shouldStop(false),
      m_singleShot(false),
      m_interval(0)
{
}

StateMonitor::~StateMonitor()
{
    requestStop();
}

void StateMonitor::go(int intervalMs)
{
    m_interval = intervalMs;
    m_shouldStop = false;
    m_singleShot = false;
    // The semaphore is free only while no thread runs, because run() gives it back on exit.
    if (m_sem.available() != 1)
        geh::ErrorHandler::instance()->assertFailed(GEH_CONTEXT, QStringLiteral("sem.available() == 1"));
    m_sem.acquire();
    start(QThread::InheritPriority);
}

bool StateMonitor::readState(StateLog *log)
{
    return log->appendState(m_device);
}

void StateMonitor::run()
{
    DeviceMessagePrinter printer(m_device);
    // This log is kept across reads, so each merge into the shared log takes only points newer
    // than what that log already holds.
    StateLog logForRead(StateLog::Monitor);
    for (;;) {
        if (m_shouldStop) {
            m_sem.release();
            return;
        }
        // Nothing is read while the device is not connected: a disconnecting
        // device gives its port up, and a disconnected one has none.
        if (m_device->connectStatus() != QDevice::Connected) {
            msleep(5);
            continue;
        }

        QElapsedTimer elapsed;
        elapsed.start();
        const bool ok = readState(&logForRead);
        // Clears a pending single-shot request, so the wait below runs to its full interval again.
        m_singleShot = false;
        if (ok) {
            if (logForRead.dataLength() == 0)
                geh::ErrorHandler::instance()->assertFailed(GEH_CONTEXT, QStringLiteral("logForRead.isValid()"));
            if (logForRead.dataLength() > 0) {
                const StateSnapshot last = logForRead.lastPoint();
                m_device->updateFailureState(last.point.failure, last.header);
            }
            {
                MutexAutoLock lock(&m_mutex);
                m_log.merge(logForRead);
            }
            emit readDone();
        } else {
            emit readFailed();
        }

        // The interval counts from the start of the read: a 300 ms read with a 1000 ms interval
        // leaves about 700 ms of waiting.
        while (!m_shouldStop && !m_singleShot && elapsed.elapsed() < m_interval)
            msleep(5);
    }
}

bool StateMonitor::makeSingleShot()
{
    if (!isRunning()) {
        GEH_PURE_VIRTUAL();
        return false;
    }
    m_singleShot = true;
    return true;
}

void StateMonitor::setStopFlag()
{
    if (isRunning())
        m_shouldStop = true;
}

void StateMonitor::requestStop()
{
    if (isRunning())
        m_shouldStop = true;
    waitForStop();
}

void StateMonitor::waitForStop()
{
    if (!isRunning())
        return;
    if (!m_shouldStop)
        geh::ErrorHandler::instance()->assertFailed(GEH_CONTEXT, QStringLiteral("shouldStop"));
    MultiStageProgress progress(true, 1, false);
    progress.nextStage(QStringLiteral("Останавливаем мониторинг (%1)").arg(m_device->name()));
    // Polls instead of blocking, so queued signals and repaints keep being handled while the
    // thread finishes.
    while (!m_sem.tryAcquire()) {
        msleep(1);
        QCoreApplication::processEvents();
    }
    wait();
    // Gives the semaphore back so that a later go() finds it free.
    m_sem.release();
    progress.stop();
}

bool StateMonitor::hasData()
{
    MutexAutoLock lock(&m_mutex);
    return m_log.dataLength() > 0;
}

bool StateMonitor::takeLog(StateLog *target)
{
    MutexAutoLock lock(&m_mutex);
    return target->merge(m_log);
}
