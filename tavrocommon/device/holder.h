#ifndef TAVROCOMMON_HOLDER_H
#define TAVROCOMMON_HOLDER_H

#include "genTools/errorhandler.h"

// A value that is marked as "not set yet" until something is assigned to it.
// Reading an unset value is reported as an assertion; the (default built)
// value is handed out all the same, so the caller goes on safely.
template <typename T>
class Holder {
public:
    Holder() : m_value(), initialized(false) {}
    explicit Holder(const T &value) : m_value(value), initialized(true) {}

    Holder &operator=(const T &value)
    {
        m_value = value;
        initialized = true;
        return *this;
    }

    bool isInitialized() const { return initialized; }

    T *operator->()
    {
        GEH_ASSERT(initialized);
        return &m_value;
    }
    const T *operator->() const
    {
        GEH_ASSERT(initialized);
        return &m_value;
    }
    T &operator*() { return *operator->(); }
    const T &operator*() const { return *operator->(); }

private:
    T m_value;
    bool initialized;
};

#endif
