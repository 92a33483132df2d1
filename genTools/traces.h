#ifndef GENTOOLS_TRACES_H
#define GENTOOLS_TRACES_H

#include <QElapsedTimer>
#include <QString>

class QMutex;

// Console traces: one line per call, "dd/MM hh:mm:ss:zzz 0xTHREADID text".
// Safe from any thread; each line is written with a single output call.
void debugOut(const QString &text);
// The trace line debugOut writes for the text (with its "\n").
QString debugLine(const QString &text);

// Timed trace of a block: "<name> is starting..." at construction and
// "<name> finished in <seconds> sec." at destruction, the name being
// "file(line), function()". Use through GEH_TRACE_SCOPE().
class TraceScope {
public:
    TraceScope(const char *file, int line, const char *function);
    ~TraceScope();

    // Seconds as the end line prints them: 16 ms -> "0.016", 1500 ms -> "1.5".
    static QString secondsText(qint64 ms);

private:
    Q_DISABLE_COPY(TraceScope)
    QElapsedTimer m_timer;
    bool m_done;
    QString m_name;
};

#define GEH_TRACE_CAT2(a, b) a##b
#define GEH_TRACE_CAT(a, b) GEH_TRACE_CAT2(a, b)
#define GEH_TRACE_SCOPE() TraceScope GEH_TRACE_CAT(traceScope_, __LINE__)(__FILE__, __LINE__, __func__)

// Scoped lock. With a name it traces "waiting for" and "locked (N ms)" when
// locking; without a name (the usual case) it writes nothing.
class MutexAutoLock {
public:
    explicit MutexAutoLock(QMutex *mutex, const QString &name = QString());
    ~MutexAutoLock();

private:
    Q_DISABLE_COPY(MutexAutoLock)
    void trace(const QString &message);
    QMutex *m_mutex;
    QString m_name;
};

#endif
