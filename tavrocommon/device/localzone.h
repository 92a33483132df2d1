#ifndef TAVROCOMMON_LOCALZONE_H
#define TAVROCOMMON_LOCALZONE_H

#include <QtGlobal>

// Conversions between UTC and this computer's local wall-clock time for many
// times in a row, as the archive file reader and writer need them. The zone
// is read once, when the object is made (a later change of the zone is seen
// by the next object). Offsets are looked up once per hour of time and kept
// while they stay the same, so a run of times costs a handful of zone
// lookups in all instead of one (with a look at the zone file) per time.
//
// Local wall-clock times are counted in milliseconds from 1970-01-01 00:00
// as if they were UTC. Results agree with QDateTime's local time but for a
// wall time that occurs twice (clocks set back): LocalZone always names the
// later instant. QDateTime takes the offset that the C library used last,
// so after a time before the change (as in points read oldest first) it
// names the earlier one.
// Inside the supported span only (see inSpan); outside it callers use
// QDateTime itself, which applies rules of its own there.
class LocalZone {
public:
    LocalZone();

    // True for wall or UTC times from 1970-01-03 to 2037-12-29.
    static bool inSpan(qint64 ms);

    // Offset from UTC in seconds at a UTC instant.
    int offsetAt(qint64 utcMs);
    // Local wall-clock time of a UTC instant.
    qint64 toLocal(qint64 utcMs) { return utcMs + qint64(offsetAt(utcMs)) * 1000; }
    // UTC instant of a local wall-clock time; false when the clocks skipped
    // that time (set forward over it). `unique` tells whether no other
    // instant shows the same wall-clock time.
    bool toUtc(qint64 localMs, qint64 *utcMs, bool *unique = nullptr);

private:
    int offsetAtSecs(qint64 secs);
    // The known span of one offset covers `secs` and a day and more on
    // both sides of it (extended by a lookup per hour where it does not).
    bool steadyAround(qint64 secs);
    bool toUtcSlow(qint64 localSecs, qint64 *utcSecs, bool *unique);

    // [m_from, m_to): seconds over which the offset is m_offset, checked hour
    // by hour; empty when m_from == m_to.
    qint64 m_from = 0;
    qint64 m_to = 0;
    int m_offset = 0;
};

#endif
