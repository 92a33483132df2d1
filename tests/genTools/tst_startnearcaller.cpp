#include "genTools/startnearcaller.h"

#include <QtTest>
#include <QThread>

#include <pthread.h>
#include <sched.h>

#include <thread>

namespace {

cpu_set_t maskOf(pthread_t t)
{
    cpu_set_t m;
    CPU_ZERO(&m);
    pthread_getaffinity_np(t, sizeof m, &m);
    return m;
}

// The started thread notes its processors on arrival and after release.
class Probe : public QThread {
public:
    explicit Probe(const StartNearCaller *near) : m_near(near) {}
    // When set, the thread's processors are changed to it before release.
    const cpu_set_t *changeBeforeRelease = nullptr;
    int countAtStart = 0;
    int countAfterRelease = 0;
    bool sameAsCaller = false;
    cpu_set_t callerMask;

protected:
    void run() override
    {
        const cpu_set_t start = maskOf(pthread_self());
        countAtStart = CPU_COUNT(&start);
        if (changeBeforeRelease)
            pthread_setaffinity_np(pthread_self(), sizeof *changeBeforeRelease, changeBeforeRelease);
        m_near->release();
        const cpu_set_t after = maskOf(pthread_self());
        countAfterRelease = CPU_COUNT(&after);
        sameAsCaller = CPU_EQUAL(&after, &callerMask);
    }

private:
    const StartNearCaller *m_near;
};

} // namespace

class TestStartNearCaller : public QObject {
    Q_OBJECT
private slots:
    void pinsOnlyForTheStart();
    void keepsChangesMadeMeanwhile();
};

// The new thread is born on one processor, takes the caller's processors
// back when released, and the caller keeps its own processors throughout.
void TestStartNearCaller::pinsOnlyForTheStart()
{
    const cpu_set_t before = maskOf(pthread_self());
    if (CPU_COUNT(&before) < 2)
        QSKIP("one processor: nothing to pin");
    {
        StartNearCaller near;
        Probe probe(&near);
        probe.callerMask = before;
        probe.start();
        near.restoreCaller();
        const cpu_set_t callerNow = maskOf(pthread_self());
        QVERIFY(CPU_EQUAL(&callerNow, &before));
        QVERIFY(probe.wait(5000));
        QCOMPARE(probe.countAtStart, 1);
        QCOMPARE(probe.countAfterRelease, CPU_COUNT(&before));
        QVERIFY(probe.sameAsCaller);
    }
    const cpu_set_t after = maskOf(pthread_self());
    QVERIFY(CPU_EQUAL(&after, &before));
}

// Someone else changes the processors of the caller, or of the new thread,
// while they are pinned: restoring must not undo that change.
void TestStartNearCaller::keepsChangesMadeMeanwhile()
{
    const cpu_set_t before = maskOf(pthread_self());
    if (CPU_COUNT(&before) < 2)
        QSKIP("one processor: nothing to pin");
    {
        StartNearCaller near;
        const cpu_set_t pinned = maskOf(pthread_self());
        QCOMPARE(CPU_COUNT(&pinned), 1);
        // Neither the pin nor the mask the caller had.
        cpu_set_t other = before;
        CPU_XOR(&other, &other, &pinned);
        const pthread_t caller = pthread_self();
        std::thread([&] { pthread_setaffinity_np(caller, sizeof other, &other); }).join();

        Probe probe(&near);
        probe.callerMask = before;
        probe.start();
        near.restoreCaller();
        const cpu_set_t callerNow = maskOf(pthread_self());
        QVERIFY(probe.wait(5000));
        QVERIFY(CPU_EQUAL(&callerNow, &other));
        // Born with the caller's new processors, not with the pin: kept.
        QCOMPARE(probe.countAtStart, CPU_COUNT(&other));
        QCOMPARE(probe.countAfterRelease, CPU_COUNT(&other));
    }
    pthread_setaffinity_np(pthread_self(), sizeof before, &before);

    // The new thread's processors changed before its release.
    {
        StartNearCaller near;
        const cpu_set_t pinned = maskOf(pthread_self());
        cpu_set_t other = before;
        CPU_XOR(&other, &other, &pinned);
        Probe probe(&near);
        probe.callerMask = before;
        probe.changeBeforeRelease = &other;
        probe.start();
        near.restoreCaller();
        QVERIFY(probe.wait(5000));
        QCOMPARE(probe.countAtStart, 1);
        QCOMPARE(probe.countAfterRelease, CPU_COUNT(&other));
    }
}

QTEST_GUILESS_MAIN(TestStartNearCaller)
#include "tst_startnearcaller.moc"
