#ifndef TAVROCOMMON_STATEMONITOR_H
#define TAVROCOMMON_STATEMONITOR_H

#include "tavrocommon/statelog/statelog.h"

#include <QMutex>
#include <QSemaphore>
#include <QThread>

#include <atomic>

class QDevice;

// Polls the current state of one device in a thread of its own: reads one
// state point every interval (measured from the start of one read to the
// start of the next), records its failure code as the device's current
// failure state, merges it into the monitor log it shares with the GUI
// thread and signals readDone() or readFailed(). Reads are made only while
// the device is connected.
//
// The GUI thread calls everything but run(); the signals reach it queued.
class StateMonitor : public QThread {
    Q_OBJECT
public:
    explicit StateMonitor(QDevice *device);
    ~StateMonitor() override;

    QDevice *device() const { return m_device; }

    // Starts polling every intervalMs milliseconds; the first read begins at once.
    void go(int intervalMs);
    // The polling period; takes effect at the next wait.
    void setInterval(int intervalMs) { m_interval = intervalMs; }
    int interval() const { return m_interval; }

    // Ends the current wait so that the next read starts at once; false (and
    // a report) when the thread does not run.
    bool makeSingleShot();
    // Asks the thread to stop; does not wait.
    void setStopFlag();
    // Asks the thread to stop and waits until it has ended.
    void requestStop();
    // Waits until the thread has ended, keeping the GUI responsive.
    void waitForStop();

    // The shared monitor log holds at least one point.
    bool hasData();
    // Merges the shared monitor log into the caller's log; true when it changed.
    bool takeLog(StateLog *target);

signals:
    void readDone();
    void readFailed();

public slots:
    void run() override;

protected:
    // One current-state read that appends a point to the log on success.
    virtual bool readState(StateLog *log);

private:
    QDevice *m_device;
    StateLog m_log;
    QMutex m_mutex;
    QSemaphore m_sem;
    std::atomic<bool> m_shouldStop;
    std::atomic<bool> m_singleShot;
    std::atomic<int> m_interval;
};

#endif
