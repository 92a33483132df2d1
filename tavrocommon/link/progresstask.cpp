#include "tavrocommon/link/progresstask.h"

#include "tavrocommon/link/multistageprogress.h"

#include "genTools/errorhandler.h"

ProgressTask::~ProgressTask()
{
    delete m_progress;
}

void ProgressTask::start(const QString &text)
{
    GEH_ASSERT(!isActive());
    auto *next = new MultiStageProgress(true, 1, false);
    delete m_progress;
    m_progress = next;
    m_progress->nextStage(text);
}

void ProgressTask::stop()
{
    if (m_progress) {
        m_progress->stop();
        delete m_progress;
        m_progress = nullptr;
    }
    GEH_ASSERT(!isActive());
}
