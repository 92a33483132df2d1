#include "genTools/parallelfor.h"

#include <QRunnable>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>

namespace {

// Set in the pool's threads while they run a part: a part that calls
// parallelFor itself does the work alone instead of waiting for threads
// that may all be waiting in turn.
thread_local bool insidePart = false;

QThreadPool &pool()
{
    static QThreadPool threads;
    return threads;
}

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
    const int parts = parallelParts(n, grain);
    if (parts <= 1) {
        if (n > 0)
            fn(0, 0, n);
        return;
    }
    auto bound = [n, parts](int j) { return int(qint64(n) * j / parts); };
    QSemaphore done;
    for (int j = 1; j < parts; ++j) {
        pool().start(QRunnable::create([&fn, &done, j, from = bound(j), to = bound(j + 1)] {
            insidePart = true;
            fn(j, from, to);
            insidePart = false;
            done.release();
        }));
    }
    fn(0, 0, bound(1));
    done.acquire(parts - 1);
}
