#ifndef TAVROPLUS_PAGES_DEFAULTHARDJOBPAGE_H
#define TAVROPLUS_PAGES_DEFAULTHARDJOBPAGE_H

#include "tavroplus/pages/hardjob.h"
#include "tavroplus/pages/propertypage.h"

// A page whose device operations run in the GUI thread, each inside a
// HardJobLocker on m_job.
class DefaultHardJobPage : public PropertyPage {
    Q_OBJECT
public:
    DefaultHardJobPage(QDevice *d, QWidget *parent);

    void sendStopCommand() override;
    void waitForStop() override;
    // The stop was asked for and no job runs.
    bool isStopped() override;

    HardJob &hardJob() { return m_job; }

protected:
    HardJob m_job;
};

#endif
