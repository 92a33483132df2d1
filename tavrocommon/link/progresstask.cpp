/*
 * Holds one progress window at a time. start replaces any previous window with a fresh
 * single-stage progress, and the timer variant also starts a 10 ms timer; stop tears both down.
 */
#include "tavrocommon/link/progresstask.h"

#include "tavrocommon/link/multistageprogress.h"

#include "genTools/errorhandler.h"

#include <QTimer>

ProgressTask::~ProgressTask()
{
    delete m_timer;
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

void ProgressTask::start(const QString &text, QObject *receiver, const char *slot)
{
    start(text);
    // Deleting the old timer first keeps a single timer calling the slot. m_timer is a QPointer,
    // so a timer already destroyed with its receiver reads as null here.
    delete m_timer;
    m_timer = new QTimer(receiver);
    m_timer->setInterval(10);
    QObject::connect(m_timer, SIGNAL(timeout()), receiver, slot);
    m_timer->start();
}

void ProgressTask::stop()
{
    delete m_timer;
    m_timer = nullptr;
    if (m_progress) {
        m_progress->stop();
        delete m_progress;
        m_progress = nullptr;
    }
    GEH_ASSERT(!isActive());
}
