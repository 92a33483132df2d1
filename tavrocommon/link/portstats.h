#ifndef TAVROCOMMON_PORTSTATS_H
#define TAVROCOMMON_PORTSTATS_H

#include <QByteArray>
#include <QString>
#include <QVector>

// Statistics of a list of response times in milliseconds.
struct ValueStats {
    int count = 0;
    double deviation = 0; // population standard deviation
    double mean = 0;
    int min = 0;
    int max = 0;

    static ValueStats of(const QVector<int> &values);
};

struct PortStatsSummary {
    int totalTime = 0;
    int requests = 0;
    int failed = 0;
    int succeeded = 0;
    double timePerSuccess = 0;
    ValueStats answered; // clean request groups
    ValueStats all;      // every request group
    int timeouts = 0;    // lost and late events
    int late = 0;
    int lost = 0;
    double timeoutsPerRequest = 0;
    int currentTimeout = 0;
    int invalid = 0;
};

// Answer-time statistics of a port: one 16-bit event word per attempt of a
// request, from which the answer time-out of the next attempt is derived.
//
// Event word: bits 0-12 the waiting time in ms (at most 8191), bit 13 the
// request toggle, bits 14-15 the status.
//
// A request group is a run of events with the same toggle bit. The toggle
// flips when a request differs from the previous one, and also after a
// request got its accepted answer, so that repeated identical polls form
// groups of their own instead of one ever-growing group.
class PortStats {
public:
    enum Status { Ok = 0x0000, Late = 0x4000, Lost = 0x8000, Invalid = 0xC000 };
    enum { TimeMask = 0x1FFF, ToggleBit = 0x2000, StatusMask = 0xC000 };

    void addEvent(int status, int ms, const QByteArray &request, bool finished);
    // Turns the newest lost attempt of the last answered request (of any of
    // its identical sends) into a late one.
    void addLate();
    // With all false only the newest 100 request groups enter the ValueStats.
    PortStatsSummary compute(bool all) const;
    static QString report(const PortStatsSummary &s);
    // Answer time-out in ms for the next attempt; kind 0 read, 1 write, 2 archive.
    int adaptiveTimeout(bool lateAttempt, int kind, bool unlockRequest);

    const QVector<quint16> &events() const { return m_events; }
    int currentTimeout() const { return m_currentTimeout; }

    static bool isOK(quint16 e) { return (e & StatusMask) == Ok; }
    static int statusOf(quint16 e) { return e & StatusMask; }
    static int timeOf(quint16 e) { return e & TimeMask; }

private:
    QVector<quint16> m_events;
    QByteArray m_lastRequest;
    int m_toggle = 0;
    bool m_groupClosed = false;
    // Where the current and the previous run of identical requests begin.
    int m_runStart = 0;
    int m_prevRunStart = 0;
    int m_requests = 0;
    int m_failed = 0;
    int m_currentTimeout = 0;
};

#endif
