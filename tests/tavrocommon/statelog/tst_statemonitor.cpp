#include "tavrocommon/device/devinfo.h"
#include "tavrocommon/device/qdevice.h"
#include "tavrocommon/statelog/statelog.h"
#include "tavrocommon/statelog/statemonitor.h"

#include "fixtures/recordingprinter.h"

#include <QtTest>

#include <atomic>
#include <memory>

namespace {

// A monitor whose reads take a set time and append a point of their own.
class FakeMonitor : public StateMonitor {
public:
    explicit FakeMonitor(QDevice *d) : StateMonitor(d) { clock.start(); }
    ~FakeMonitor() override
    {
        // The reads are this class's: end the thread before it goes.
        setStopFlag();
        waitForStop();
    }

    struct Span {
        qint64 start;
        qint64 end;
    };
    QList<Span> spans() const
    {
        QMutexLocker l(&m_spanLock);
        return m_spans;
    }
    int reads() const { return spans().size(); }

    std::atomic<int> readMs{0};
    std::atomic<bool> fail{false};
    QElapsedTimer clock;

protected:
    bool readState(StateLog *log) override
    {
        const qint64 start = clock.elapsed();
        QThread::msleep(ulong(readMs.load()));
        {
            QMutexLocker l(&m_spanLock);
            m_spans.append(Span{start, clock.elapsed()});
        }
        if (fail)
            return false;
        StatePoint p = StatePoint::fromTwoValues(20.0 + m_count++, 21.0);
        p.time = QDateTime::currentDateTime().addSecs(m_count);
        log->appendPoint(p);
        return true;
    }

private:
    mutable QMutex m_spanLock;
    QList<Span> m_spans;
    int m_count = 0;
};

struct Counters {
    std::atomic<int> done{0};
    std::atomic<int> failed{0};
    void watch(StateMonitor &m)
    {
        QObject::connect(&m, &StateMonitor::readDone, [this] { ++done; });
        QObject::connect(&m, &StateMonitor::readFailed, [this] { ++failed; });
    }
};

bool waitFor(const std::function<bool()> &cond, int ms = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!cond() && t.elapsed() < ms)
        QTest::qWait(5);
    return cond();
}

} // namespace

class TestStateMonitor : public QObject {
    Q_OBJECT
    RecordingPrinter m_rec;

    QDevice m_dev;

private slots:
    void init()
    {
        m_rec.clear();
        m_dev.setName(QStringLiteral("котельная"));
        m_dev.setConnectStatus(QDevice::Connected);
    }

    // The period is measured from the start of one read to the start of the
    // next; a read longer than the period is followed at once by the next.
    void timing_data()
    {
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("readMs");
        QTest::addColumn<int>("reads");
        QTest::newRow("300 ms reads, 1000 ms period") << 1000 << 300 << 4;
        QTest::newRow("1500 ms reads, 1000 ms period") << 1000 << 1500 << 3;
    }
    void timing()
    {
        QFETCH(int, interval);
        QFETCH(int, readMs);
        QFETCH(int, reads);
        FakeMonitor m(&m_dev);
        m.readMs = readMs;
        m.go(interval);
        QVERIFY(waitFor([&] { return m.reads() >= reads; }, 20000));
        m.requestStop();
        const QList<FakeMonitor::Span> s = m.spans();
        QStringList periods, pauses;
        for (int i = 1; i < s.size(); ++i) {
            const qint64 period = s[i].start - s[i - 1].start;
            // Never earlier than the period after the previous start.
            QVERIFY2(period >= interval, qPrintable(QString::number(period)));
            periods << QString::number(period);
            pauses << QString::number(s[i].start - s[i - 1].end);
        }
        qInfo("interval %d ms, reads of %d ms: periods %s ms, pauses after a read %s ms", interval, readMs,
              qPrintable(periods.join(QLatin1Char(' '))), qPrintable(pauses.join(QLatin1Char(' '))));
        QCOMPARE(m_rec.asserts(), 0);
    }

    // A stop during a wait ends the thread at once; during a read right after
    // it, with that read's signal still emitted.
    void stop()
    {
        FakeMonitor m(&m_dev);
        Counters c;
        c.watch(m);
        m.go(60000);
        QVERIFY(waitFor([&] { return c.done == 1; }));
        QElapsedTimer t;
        t.start();
        m.setStopFlag();
        QVERIFY(m.wait(5000));
        qInfo("stop seen during a wait after %lld ms", t.elapsed());
        m.waitForStop();

        m.readMs = 400;
        m.go(60000);
        QVERIFY(waitFor([&] { return m.isRunning(); }));
        QTest::qWait(50); // the read is under way
        m.requestStop();
        QVERIFY(m.isFinished());
        QCOMPARE(c.done.load(), 2);
        QCOMPARE(m.reads(), 2);
        QCOMPARE(m_rec.asserts(), 0);
    }

    // A refresh during the wait starts one read at once; a stopped monitor
    // refuses it.
    void singleShot()
    {
        FakeMonitor m(&m_dev);
        QVERIFY(!m.makeSingleShot());
        QCOMPARE(m_rec.takeConditions(), QStringList{QStringLiteral("0")});

        Counters c;
        c.watch(m);
        m.go(60000);
        QVERIFY(waitFor([&] { return c.done == 1; }));
        QVERIFY(m.makeSingleShot());
        QVERIFY(waitFor([&] { return c.done == 2; }));
        QTest::qWait(300);
        QCOMPARE(c.done.load(), 2);
        m.requestStop();
        QCOMPARE(m_rec.asserts(), 0);
    }

    // The points reach the caller's log through takeLog: once, and across a
    // stop and a new start the monitor log goes on.
    void handOver()
    {
        FakeMonitor m(&m_dev);
        Counters c;
        c.watch(m);
        QVERIFY(!m.hasData());
        m.go(10);
        QVERIFY(waitFor([&] { return c.done >= 3; }));
        m.requestStop();
        QVERIFY(m.hasData());

        StateLog page(StateLog::Monitor);
        QVERIFY(m.takeLog(&page));
        const int n = page.dataLength();
        QCOMPARE(n, c.done.load());
        for (int i = 0; i < n; ++i)
            QCOMPARE(page.point(i).t[0], 20.0 + i);
        QVERIFY(!m.takeLog(&page));
        QCOMPARE(page.dataLength(), n);

        m.go(10);
        QVERIFY(waitFor([&] { return c.done >= n + 2; }));
        m.requestStop();
        QVERIFY(m.takeLog(&page));
        QCOMPARE(page.dataLength(), c.done.load());
        QCOMPARE(page.point(page.dataLength() - 1).t[0], 20.0 + c.done - 1);
        QCOMPARE(m_rec.asserts(), 0);
    }

    // A failed read signals readFailed and leaves the log alone.
    void failedRead()
    {
        FakeMonitor m(&m_dev);
        Counters c;
        c.watch(m);
        m.fail = true;
        m.go(10);
        QVERIFY(waitFor([&] { return c.failed >= 2; }));
        m.requestStop();
        QCOMPARE(c.done.load(), 0);
        QVERIFY(!m.hasData());
    }

    // Nothing is read unless the device is connected: not while it is
    // disconnecting, not once it is disconnected; reads resume at once when
    // it is connected again.
    void onlyWhileConnected_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("disconnecting") << int(QDevice::Disconnecting);
        QTest::newRow("disconnected") << int(QDevice::Disconnected);
        QTest::newRow("connecting") << int(QDevice::Connecting);
    }
    void onlyWhileConnected()
    {
        QFETCH(int, status);
        FakeMonitor m(&m_dev);
        Counters c;
        c.watch(m);
        m_dev.setConnectStatus(status);
        m.go(60000);
        QTest::qWait(200);
        QCOMPARE(m.reads(), 0);
        QCOMPARE(c.done + c.failed, 0);

        m_dev.setConnectStatus(QDevice::Connected);
        QVERIFY(waitFor([&] { return c.done == 1; }));
        m.requestStop();
        QCOMPARE(m.reads(), 1);
    }

    // A demo device: the real current-state read, the device's failure state
    // updated from the points, and the destructor stopping a running monitor.
    void demoDevice()
    {
        std::unique_ptr<QDevice> d(QDevice::createDemoDevice(DevInfo(DevInfo::Tavro, 210, 5, 12, false)));
        d->setName(QStringLiteral("демо"));
        d->setConnectStatus(QDevice::Connected);
        Counters c;
        StateLog page(StateLog::Monitor);
        {
            StateMonitor m(d.get());
            c.watch(m);
            m.go(20);
            QVERIFY(waitFor([&] { return c.done >= 3; }));
            m.requestStop();
            QVERIFY(m.takeLog(&page));
            QCOMPARE(page.dataLength(), c.done.load());
            QCOMPARE(page.devInfo(), DevInfo(DevInfo::Tavro, 210, 5, 12, false));
            QVERIFY(*d->failureState().current() == page.point(page.dataLength() - 1).failure);

            m.go(20);
            QVERIFY(waitFor([&] { return c.done >= page.dataLength() + 1; }));
        } // destroyed while running: it stops first
        QCOMPARE(m_rec.asserts(), 0);
    }
};

QTEST_MAIN(TestStateMonitor)
#include "tst_statemonitor.moc"
