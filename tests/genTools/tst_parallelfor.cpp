#include "genTools/parallelfor.h"

#include <QElapsedTimer>
#include <QSemaphore>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

class TestParallelFor : public QObject {
    Q_OBJECT

private slots:
    // Every index is given to exactly one part; the parts are numbered in the
    // order of their ranges, cover the range without gaps and are as many as
    // parallelParts says. Short ranges stay in the calling thread.
    void partsCoverTheRange_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("grain");
        QTest::newRow("empty") << 0 << 10;
        QTest::newRow("one") << 1 << 10;
        QTest::newRow("below two grains") << 19 << 10;
        QTest::newRow("many parts") << 100003 << 1000;
        QTest::newRow("one per index") << 5 << 1;
        QTest::newRow("grain 0 taken as 1") << 7 << 0;
    }
    void partsCoverTheRange()
    {
        QFETCH(int, n);
        QFETCH(int, grain);
        std::vector<std::atomic<int>> visits(size_t(qMax(n, 1)));
        std::mutex lock;
        std::vector<std::pair<int, std::pair<int, int>>> ranges;
        bool otherThread = false;
        const QThread *caller = QThread::currentThread();
        parallelFor(n, grain, [&](int part, int from, int to) {
            for (int k = from; k < to; ++k)
                ++visits[size_t(k)];
            std::lock_guard<std::mutex> hold(lock);
            ranges.push_back({part, {from, to}});
            otherThread = otherThread || QThread::currentThread() != caller;
        });
        for (int k = 0; k < n; ++k)
            QCOMPARE(visits[size_t(k)].load(), 1);
        std::sort(ranges.begin(), ranges.end());
        QCOMPARE(int(ranges.size()), n ? parallelParts(n, grain) : 0);
        int next = 0;
        for (size_t j = 0; j < ranges.size(); ++j) {
            QCOMPARE(ranges[j].first, int(j));
            QCOMPARE(ranges[j].second.first, next);
            QVERIFY(ranges[j].second.second > next);
            next = ranges[j].second.second;
        }
        QCOMPARE(next, n);
        if (n < 2 * qMax(grain, 1) || QThread::idealThreadCount() < 2)
            QVERIFY(!otherThread);
    }

    // A count of parts handed in is the one used, from the caller and from
    // inside a part alike: per-part storage sized by it is never overrun,
    // whatever the processors are. More parts than indices give one an index.
    void handedPartCountIsKept_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("parts");
        QTest::addColumn<bool>("nested");
        const int many = 2 * qMax(1, QThread::idealThreadCount()) + 1;
        QTest::newRow("one part") << 50000 << 1 << false;
        QTest::newRow("more parts than processors") << 50000 << many << false;
        QTest::newRow("more parts than indices") << 3 << 8 << false;
        QTest::newRow("inside a part") << 50000 << many << true;
    }
    void handedPartCountIsKept()
    {
        QFETCH(int, n);
        QFETCH(int, parts);
        QFETCH(bool, nested);
        // Whether every index was visited once, no part number fell outside
        // the count and as many parts ran as the range allows.
        auto run = [n, parts]() -> bool {
            std::vector<int> visits(size_t(n), 0);
            std::vector<int> seen(size_t(parts), 0);
            std::atomic<int> outside(0);
            parallelForParts(n, parts, [&](int part, int from, int to) {
                if (part < 0 || part >= parts) {
                    ++outside;
                    return;
                }
                seen[size_t(part)] += 1;
                for (int k = from; k < to; ++k)
                    ++visits[size_t(k)];
            });
            return outside.load() == 0 && std::all_of(visits.begin(), visits.end(), [](int v) { return v == 1; })
                   && int(std::count(seen.begin(), seen.end(), 1)) == qMin(parts, n);
        };
        if (!nested) {
            QVERIFY(run());
            return;
        }
        // Each outer part cuts the range again, in a pool thread or not.
        const int outer = qMax(2, QThread::idealThreadCount());
        std::vector<char> good(size_t(outer), 0);
        parallelFor(outer, 1, [&](int, int from, int to) {
            for (int k = from; k < to; ++k)
                good[size_t(k)] = run();
        });
        QVERIFY(std::all_of(good.begin(), good.end(), [](char g) { return g != 0; }));
    }

    // A part that cuts a range of its own does it alone, in its thread: the
    // pool's threads never wait for each other.
    void nestedCallsRunInTheirPart()
    {
        const QThread *caller = QThread::currentThread();
        std::atomic<int> total(0);
        std::atomic<int> spread(0);
        parallelFor(64, 1, [&](int, int from, int to) {
            for (int k = from; k < to; ++k) {
                const QThread *here = QThread::currentThread();
                parallelFor(1000, 1, [&](int part, int a, int b) {
                    // Only the calling thread's own part may cut again.
                    if (here != caller && (QThread::currentThread() != here || part != 0))
                        ++spread;
                    total += b - a;
                });
            }
        });
        QCOMPARE(total.load(), 64 * 1000);
        QCOMPARE(spread.load(), 0);
    }

    // While every thread of the pool is held by other calls, a call still
    // ends: its caller runs the parts no thread gets to.
    void busyPoolLeavesThePartsToTheCaller()
    {
        const int processors = QThread::idealThreadCount();
        if (processors < 2)
            QSKIP("one processor: every call runs in its caller");
        QSemaphore hold;
        std::atomic<int> held(0);
        auto holding = [&] {
            parallelFor(processors, 1, [&](int, int, int) {
                ++held;
                hold.acquire();
            });
        };
        // Two such calls take all the pool's threads and their callers.
        std::thread first(holding), second(holding);
        QElapsedTimer waited;
        waited.start();
        while (held.load() < processors + 1 && waited.elapsed() < 10000)
            QThread::msleep(5);
        QVERIFY(held.load() >= processors + 1);

        std::atomic<int> sum(0);
        std::thread caller([&sum] {
            parallelFor(1000, 1, [&sum](int, int from, int to) { sum += to - from; });
        });
        waited.restart();
        while (sum.load() < 1000 && waited.elapsed() < 10000)
            QThread::msleep(5);
        const int got = sum.load();
        hold.release(4 * processors);
        caller.join();
        first.join();
        second.join();
        QCOMPARE(got, 1000);
    }

    // Called from threads of their own at once (as a monitor thread and the
    // GUI thread may), every call still gets all its indices.
    void callersAtOnce()
    {
        std::vector<std::thread> callers;
        std::atomic<int> wrong(0);
        for (int c = 0; c < 4; ++c) {
            callers.emplace_back([&wrong] {
                for (int r = 0; r < 20; ++r) {
                    std::atomic<long long> sum(0);
                    parallelFor(10000, 100, [&sum](int, int from, int to) {
                        long long s = 0;
                        for (int k = from; k < to; ++k)
                            s += k;
                        sum += s;
                    });
                    if (sum.load() != 10000LL * 9999 / 2)
                        ++wrong;
                }
            });
        }
        for (std::thread &t : callers)
            t.join();
        QCOMPARE(wrong.load(), 0);
    }
};

QTEST_GUILESS_MAIN(TestParallelFor)

#include "tst_parallelfor.moc"
