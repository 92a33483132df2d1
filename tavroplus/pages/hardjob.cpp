/*
 * Counts running jobs with an atomic counter. Each HardJobLocker raises the count for its scope
 * unless a stop was requested, and waitForJobs keeps the event loop running until the count drops
 * to zero.
 */
#include "tavroplus/pages/hardjob.h"

#include "genTools/errorhandler.h"

#include <QCoreApplication>
#include <QThread>

void HardJob::waitForJobs()
{
    while (m_jobsCount.loadAcquire() != 0) {
        QThread::msleep(1);
        QCoreApplication::processEvents();
    }
}

HardJobLocker::HardJobLocker(HardJob &job) : m_job(job)
{
    m_job.m_jobsCount.ref();
    // The count is raised before the stop flag is read. When stopped, it is lowered again and the
    // locker stays unentered, so the destructor leaves the count alone.
    if (m_job.m_stop)
        m_job.m_jobsCount.deref();
    else
        m_entered = true;
}

HardJobLocker::~HardJobLocker()
{
    if (!m_entered)
        return;
    // leaveHardJob
    const int m_jobsCount = m_job.m_jobsCount.loadAcquire();
    GEH_ASSERT(m_jobsCount);
    m_job.m_jobsCount.deref();
}
