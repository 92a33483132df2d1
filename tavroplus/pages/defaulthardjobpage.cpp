/*
 * Maps the page stop protocol onto its HardJob: a stop request sets the job's stop flag, and
 * waiting blocks until its jobs end.
 */
#include "tavroplus/pages/defaulthardjobpage.h"

DefaultHardJobPage::DefaultHardJobPage(QDevice *d, QWidget *parent) : PropertyPage(d, parent) {}

void DefaultHardJobPage::sendStopCommand()
{
    m_job.setStop();
}

void DefaultHardJobPage::waitForStop()
{
    m_job.waitForJobs();
}

bool DefaultHardJobPage::isStopped()
{
    return m_job.shouldStop() && m_job.jobsCount() == 0;
}
