#include "tavrocommon/device/localzone.h"

#include <ctime>

namespace {

const qint64 Hour = 3600;
// Wider than the largest difference between two offsets of one zone (from
// -12 h to +14 h): inside a span of one offset this far on both sides, a
// wall-clock time has exactly one instant.
const qint64 Reach = 27 * Hour;

// 1970-01-03 00:00 and 2037-12-29 00:00 (QDateTime converts local times by
// the C library only inside 1970..2037 and keeps a day of margin).
const qint64 SpanFirstMs = 2 * 86400000LL;
const qint64 SpanLastMs = 2145657600000LL;

qint64 floorDiv(qint64 a, qint64 b)
{
    const qint64 q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The offset by the C library's zone tables, read by the last tzset().
int rawOffset(qint64 secs)
{
    const time_t t = time_t(secs);
    struct tm local;
    if (!localtime_r(&t, &local))
        return 0;
    return int(local.tm_gmtoff);
}

} // namespace

LocalZone::LocalZone()
{
    tzset();
}

bool LocalZone::inSpan(qint64 ms)
{
    return ms >= SpanFirstMs && ms < SpanLastMs;
}

int LocalZone::offsetAtSecs(qint64 secs)
{
    if (secs >= m_from && secs < m_to)
        return m_offset;
    const qint64 hour = floorDiv(secs, Hour) * Hour;
    const int first = rawOffset(hour);
    if (first != rawOffset(hour + Hour - 1))
        return rawOffset(secs); // the hour of a change
    if (m_from < m_to && first == m_offset && (hour == m_to || hour + Hour == m_from)) {
        if (hour == m_to)
            m_to += Hour;
        else
            m_from = hour;
    } else {
        m_from = hour;
        m_to = hour + Hour;
        m_offset = first;
    }
    return first;
}

int LocalZone::offsetAt(qint64 utcMs)
{
    return offsetAtSecs(floorDiv(utcMs, 1000));
}

bool LocalZone::steadyAround(qint64 secs)
{
    if (!(secs >= m_from && secs < m_to))
        offsetAtSecs(secs);
    if (!(secs >= m_from && secs < m_to))
        return false;
    while (m_to <= secs + Reach) {
        if (rawOffset(m_to) != m_offset || rawOffset(m_to + Hour - 1) != m_offset)
            return false;
        m_to += Hour;
    }
    while (m_from > secs - Reach) {
        if (rawOffset(m_from - Hour) != m_offset || rawOffset(m_from - 1) != m_offset)
            return false;
        m_from -= Hour;
    }
    return true;
}

bool LocalZone::toUtc(qint64 localMs, qint64 *utcMs, bool *unique)
{
    const qint64 localSecs = floorDiv(localMs, 1000);
    const qint64 fraction = localMs - localSecs * 1000;
    // The offset of the last time converted is the likely one.
    const qint64 guess = localSecs - (m_from < m_to ? m_offset : rawOffset(localSecs));
    const int offset = offsetAtSecs(guess);
    const qint64 utcSecs = localSecs - offset;
    qint64 found = 0;
    bool single = true;
    if (steadyAround(utcSecs) && offset == m_offset) {
        found = utcSecs;
    } else if (!toUtcSlow(localSecs, &found, &single)) {
        if (unique)
            *unique = true;
        return false;
    }
    if (unique)
        *unique = single;
    *utcMs = found * 1000 + fraction;
    return true;
}

// Near a change of the offset: every offset seen around the time is tried;
// of the instants that show this wall-clock time the later one is taken.
bool LocalZone::toUtcSlow(qint64 localSecs, qint64 *utcSecs, bool *unique)
{
    const int before = rawOffset(localSecs - Reach);
    const int after = rawOffset(localSecs + Reach);
    const int candidates[] = {before, after, rawOffset(localSecs - before), rawOffset(localSecs - after)};
    int found = 0;
    for (int offset : candidates) {
        const qint64 t = localSecs - offset;
        if (rawOffset(t) != offset || (found && t == *utcSecs))
            continue;
        if (!found || t > *utcSecs)
            *utcSecs = t;
        ++found;
    }
    *unique = found <= 1;
    return found > 0;
}
