/*
 * Pins the constructing thread to the one processor it runs on and keeps its former mask, so a
 * thread started meanwhile inherits that pin. restoreCaller, which the destructor also runs, and
 * release in the started thread hand the kept mask back through unpin.
 */
#include "genTools/startnearcaller.h"

#ifdef __linux__
#include <pthread.h>

namespace {

// Gives the calling thread the processors of mask back, unless its
// processors are no longer the pin (someone else changed them meanwhile).
void unpin(const cpu_set_t &pin, const cpu_set_t &mask)
{
    cpu_set_t now;
    CPU_ZERO(&now);
    if (pthread_getaffinity_np(pthread_self(), sizeof now, &now) != 0 || !CPU_EQUAL(&now, &pin))
        return;
    pthread_setaffinity_np(pthread_self(), sizeof mask, &mask);
}

} // namespace
#endif

StartNearCaller::StartNearCaller()
{
#ifdef __linux__
    CPU_ZERO(&m_mask);
    CPU_ZERO(&m_pin);
    if (pthread_getaffinity_np(pthread_self(), sizeof m_mask, &m_mask) != 0)
        return;
    const int cpu = sched_getcpu();
    // No pin is set when the current processor is unknown or outside the mask, or when the mask
    // has only one processor.
    if (cpu < 0 || cpu >= CPU_SETSIZE || !CPU_ISSET(cpu, &m_mask) || CPU_COUNT(&m_mask) < 2)
        return;
    CPU_SET(cpu, &m_pin);
    if (pthread_setaffinity_np(pthread_self(), sizeof m_pin, &m_pin) == 0)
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
        unpin(m_pin, m_mask);
        m_callerPinned = false;
    }
#endif
}

void StartNearCaller::release() const
{
#ifdef __linux__
    if (m_pinned)
        unpin(m_pin, m_mask);
#endif
}
