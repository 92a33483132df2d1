#ifndef TAVROPLUS_PAGES_HARDJOB_H
#define TAVROPLUS_PAGES_HARDJOB_H

#include <QAtomicInt>

// Job counting of a page that talks to its device from the GUI thread: the
// data area deletes the page only after a stop request when no job runs.
class HardJob {
public:
    // Polls every 1 ms, processing events in between, until no job runs.
    void waitForJobs();

    bool shouldStop() const { return m_stop; }
    void setStop() { m_stop = true; }
    int jobsCount() const { return m_jobsCount.loadAcquire(); }

private:
    friend class HardJobLocker;

    bool m_stop = false;
    QAtomicInt m_jobsCount;
};

// Scope guard of one job. It does not enter once the page was told to stop;
// the operation then does nothing.
class HardJobLocker {
public:
    explicit HardJobLocker(HardJob &job);
    ~HardJobLocker();

    bool isEntered() const { return m_entered; }

private:
    Q_DISABLE_COPY(HardJobLocker)

    HardJob &m_job;
    bool m_entered = false;
};

#endif
