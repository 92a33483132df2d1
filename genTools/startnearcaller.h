#pragma once

#ifdef __linux__
#include <sched.h>
#endif

// Starts a short-lived thread on the processor its starter runs on.
//
// A new thread is otherwise placed on the least busy processor, which on a
// virtual machine is often a halted one that takes hundreds of microseconds
// to wake; a query thread per exchange pays that on every request, and again
// when its end wakes the caller on another processor. Pinned to the caller's
// processor at creation, the new thread runs the moment the caller blocks.
// The pin is only for the start: the starter gets its own processors back
// right after the start, and the new thread as soon as it runs (`release`).
// Each gets them back only while it still has the pin this class set: a
// change of processors that someone else made in between is kept.
//
//   StartNearCaller near;       // the calling thread is pinned
//   thread->start();            // the new thread inherits the pin
//   near.restoreCaller();       // the caller may move again
//   ...in the new thread: near.release();
class StartNearCaller {
public:
    StartNearCaller();
    ~StartNearCaller();
    StartNearCaller(const StartNearCaller &) = delete;
    StartNearCaller &operator=(const StartNearCaller &) = delete;

    // In the starting thread after the start; also done by the destructor.
    void restoreCaller();
    // In the started thread: its processors become the starter's again.
    void release() const;

private:
#ifdef __linux__
    cpu_set_t m_mask; // the starter's processors before the pin
    cpu_set_t m_pin;  // the one processor of the pin
#endif
    bool m_pinned = false;
    bool m_callerPinned = false;
};
