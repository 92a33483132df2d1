#include "genTools/startnearcaller.h"

#include <QtTest>
#include <QThread>

#include <pthread.h>
#include <sched.h>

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
    int countAtStart = 0;
    int countAfterRelease = 0;
    bool sameAsCaller = false;
    cpu_set_t callerMask;

protected:
    void run() override
    {
        const cpu_set_t start = maskOf(pthread_self());
        countAtStart = CPU_COUNT(&start);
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

QTEST_GUILESS_MAIN(TestStartNearCaller)
#include "tst_startnearcaller.moc"
