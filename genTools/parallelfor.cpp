#include "genTools/parallelfor.h"

#include <QMutex>
#include <QRunnable>
#include <QThread>
#include <QThreadPool>
#include <QWaitCondition>

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

// Set in the pool's threads while they run parts: a part that calls
// parallelFor itself does the work alone instead of waiting for threads
// that may all be waiting in turn.
thread_local bool insidePart = false;

QThreadPool &pool()
{
    static QThreadPool threads;
    return threads;
}

// The parts of one call. Whoever runs takes the next part not yet taken:
// the pool's threads, and the calling thread until none is left. A pool
// thread that starts late (or never, when no thread can be made) finds
// nothing left, so the caller never waits for a part nobody runs.
struct Call {
    Call(int n, int parts, const std::function<void(int, int, int)> &fn) : n(n), parts(parts), fn(fn) {}

    int bound(int j) const { return int(qint64(n) * j / parts); }
    void runParts()
    {
        for (int j = next++; j < parts; j = next++) {
            fn(j, bound(j), bound(j + 1));
            if (++done == parts) {
                QMutexLocker hold(&lock);
                finished.wakeAll();
            }
        }
    }

    const int n;
    const int parts;
    // Only called for a part taken before the last one ended, while the
    // caller still waits.
    const std::function<void(int, int, int)> &fn;
    std::atomic<int> next{0};
    std::atomic<int> done{0};
    QMutex lock;
    QWaitCondition finished;
};

} // namespace

int parallelParts(int n, int grain)
{
    if (insidePart || n <= 0)
        return 1;
    const int processors = std::max(1, QThread::idealThreadCount());
    return std::max(1, std::min(processors, n / std::max(1, grain)));
}

void parallelFor(int n, int grain, const std::function<void(int part, int from, int to)> &fn)
{
    parallelForParts(n, parallelParts(n, grain), fn);
}

void parallelForParts(int n, int parts, const std::function<void(int part, int from, int to)> &fn)
{
    if (n <= 0)
        return;
    parts = std::max(1, std::min(parts, n));
    if (parts == 1) {
        fn(0, 0, n);
        return;
    }
    auto call = std::make_shared<Call>(n, parts, fn);
    if (insidePart) {
        call->runParts();
        return;
    }
    for (int j = 1; j < parts; ++j) {
        pool().start(QRunnable::create([call] {
            insidePart = true;
            call->runParts();
            insidePart = false;
        }));
    }
    call->runParts();
    QMutexLocker hold(&call->lock);
    while (call->done.load() < parts)
        call->finished.wait(&call->lock);
}
