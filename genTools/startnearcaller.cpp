#include "genTools/startnearcaller.h"

#ifdef __linux__
#include <pthread.h>
#endif

StartNearCaller::StartNearCaller()
{
#ifdef __linux__
    CPU_ZERO(&m_mask);
    if (pthread_getaffinity_np(pthread_self(), sizeof m_mask, &m_mask) != 0)
        return;
    const int cpu = sched_getcpu();
    if (cpu < 0 || cpu >= CPU_SETSIZE || !CPU_ISSET(cpu, &m_mask) || CPU_COUNT(&m_mask) < 2)
        return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    if (pthread_setaffinity_np(pthread_self(), sizeof one, &one) == 0)
        m_pinned = m_callerPinned = true;
#endif
}

StartNearCaller::~StartNearCaller()
{
    restoreCaller();
}

void StartNearCaller::restoreCaller()
{
#ifdef __linux__
    if (m_callerPinned) {
        pthread_setaffinity_np(pthread_self(), sizeof m_mask, &m_mask);
        m_callerPinned = false;
    }
#endif
}

void StartNearCaller::release() const
{
#ifdef __linux__
    if (m_pinned)
        pthread_setaffinity_np(pthread_self(), sizeof m_mask, &m_mask);
#endif
}
