#include "fixtures/mbsimdevice.h"
#include "fixtures/portprobe.h"
#include "fixtures/recordingprinter.h"
#include "fixtures/simrig.h"

#include "tavrocommon/query/basequery.h"
#include "tavrocommon/query/devquery.h"
#include "tavrocommon/link/portlog.h"
#include "tavrocommon/link/portstats.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>

#include <stdexcept>

namespace {

struct LoggedRig : SimRig {
    LogCatcher lines;
    explicit LoggedRig(const QString &name)
        : SimRig(DevInfo::Tavro, 210, 10, 12, 1, name)
    {
        lines.watch(port.log());
    }
};

// A query whose exchange code fails with a plain C++ exception.
class ThrowingQuery : public BaseQuery {
public:
    explicit ThrowingQuery(QDevice *d) : BaseQuery(d, QueryKind::Read, QStringLiteral("сбой")) {}
    void repairKeys() override {}
    void processItems() override { throw std::runtime_error("broken"); }
    void clearItems() override {}
};

} // namespace

class TestBaseQuery : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { modbusUnlockWord(); }
    void logLinesAndResult();
    void sevenTimeoutsThenFailure();
    void timeoutStretchesUpToFiveTimes();
    void readIsCancelledWriteIsNot_data();
    void readIsCancelledWriteIsNot();
    void strayExceptionFailsTheQuery();
    void userDatagram();
    void handlerRunsQueryWhileOneWaits();
    void workerThreadWaitsWithItsEvents();
};

void TestBaseQuery::logLinesAndResult()
{
    LoggedRig rig(QStringLiteral("tst_bq_lines"));
    quint16 w = 0;
    DevQuery q(&rig.dev, QueryKind::Read, QStringLiteral("заголовок"));
    q->bind(0, 157, -1, -1, false, &w, 40);
    QVERIFY(q.exec(true));
    QCOMPARE(rig.lines.matching("<<<").first(), QStringLiteral("<<< ЧТЕНИЕ: заголовок (tst_bq_lines) >>>"));
    QVERIFY(rig.lines.matching("<<<").last().startsWith(QStringLiteral("<<< ГОТОВО (")));
    QVERIFY(rig.lines.matching("<<<").last().endsWith(QStringLiteral(" мс) >>>")));
    QCOMPARE(w, quint16(1040));
    QVERIFY(!rig.dev.lastQueryFailed());
}

void TestBaseQuery::sevenTimeoutsThenFailure()
{
    LoggedRig rig(QStringLiteral("tst_bq_silent"));
    rig.sim.setFaultRate(MbSimDevice::Silence, 1.0);
    quint16 w = 0;
    bool exchanged = true;
    DevQuery q(&rig.dev, QueryKind::Read, QStringLiteral("тишина"), &exchanged);
    q->bind(0, 157, -1, -1, false, &w, 40);
    QVERIFY(!q.exec(true));
    QCOMPARE(q->result(), int(dev::Failed));
    QCOMPARE(rig.sim.requests().size(), 7);
    QCOMPARE(rig.lines.count("--- Таймаут ---"), 7);
    QCOMPARE(rig.lines.count("Не удалось выполнить запрос"), 1);
    QVERIFY(!exchanged);
    QVERIFY(rig.dev.lastQueryFailed());
    // Seven lost attempts, of which only the last ends the request.
    const PortStatsSummary s = rig.port.stats().compute(true);
    QCOMPARE(s.lost, 7);
    QCOMPARE(s.requests, 1);
    QCOMPARE(s.failed, 1);
}

void TestBaseQuery::timeoutStretchesUpToFiveTimes()
{
    LoggedRig rig(QStringLiteral("tst_bq_stretch"));
    // Eleven answers after 1000 ms each: the next time-out is 1000 ms.
    for (int i = 0; i < 11; ++i)
        rig.port.stats().addEvent(PortStats::Ok, 1000, QByteArray(1, char(i)), true);
    // The answer trickles in 300 ms before each time-out and never completes.
    rig.sim.injectTrickle({700, 1000, 1000, 1000, 1000});
    quint16 w = 0;
    DevQuery q(&rig.dev, QueryKind::Read, QStringLiteral("медленно"));
    q->bind(0, 157, -1, -1, false, &w, 40);
    QVERIFY(q.exec(true));
    QCOMPARE(rig.lines.matching("увеличиваем таймаут"),
             (QStringList{"увеличиваем таймаут с 1000 до 2000 мс", "увеличиваем таймаут с 2000 до 3000 мс",
                          "увеличиваем таймаут с 3000 до 4000 мс", "увеличиваем таймаут с 4000 до 5000 мс"}));
    QCOMPARE(rig.lines.count("--- Таймаут ---"), 1);
    QCOMPARE(w, quint16(1040));
}

void TestBaseQuery::readIsCancelledWriteIsNot_data()
{
    QTest::addColumn<bool>("write");
    QTest::addColumn<int>("result");
    QTest::newRow("read") << false << int(dev::Cancelled);
    QTest::newRow("write") << true << int(dev::Done);
}

void TestBaseQuery::readIsCancelledWriteIsNot()
{
    QFETCH(bool, write);
    LoggedRig rig(QStringLiteral("tst_bq_cancel"));
    if (write) {
        // The write's answer comes late, after the device starts disconnecting.
        rig.sim.setDelayRange(400, 400);
        rig.sim.injectNext(MbSimDevice::NoFault);
        rig.sim.injectNext(MbSimDevice::Delay);
    } else {
        rig.sim.setFaultRate(MbSimDevice::Silence, 1.0);
    }
    quint16 w = 3;
    DevQuery q(&rig.dev, write ? QueryKind::Write : QueryKind::Read, QStringLiteral("отмена"));
    q->bind(0, 157, -1, -1, false, &w, 40);
    QElapsedTimer sinceDisconnect;
    QTimer::singleShot(150, [&] {
        rig.dev.setConnectStatus(QDevice::Disconnecting);
        sinceDisconnect.start();
    });
    q.exec(true);
    const qint64 latency = sinceDisconnect.elapsed();
    QTEST(q->result(), "result");
    if (!write) {
        qInfo("read cancelled %lld ms after the device started disconnecting", latency);
        // Far below the first time-out the silent device would otherwise cost.
        QVERIFY(latency < 2000);
        QCOMPARE(rig.lines.count("=== Выполнение запроса отменено пользователем: отмена ==="), 1);
        QCOMPARE(rig.lines.count("<<< ОТМЕНЕНО ПОЛЬЗОВАТЕЛЕМ ("), 1);
    } else {
        QCOMPARE(rig.sim.holding(40), quint16(3));
    }
}

void TestBaseQuery::strayExceptionFailsTheQuery()
{
    RecordingPrinter reports{RecordingPrinter::TempLog};
    QDevice demo;
    demo.setDemo(true);
    demo.setProtocol(dev::Modbus);
    ThrowingQuery q(&demo);
    q.exec(true);
    QCOMPARE(q.result(), int(dev::Failed));
    QVERIFY(demo.lastQueryFailed());
    QVERIFY(reports.log().contains(QStringLiteral("EXCEPTION CATCHED")));
    QVERIFY(reports.log().contains(QStringLiteral("ERROR")));
    // The program goes on: another query runs normally.
    ThrowingQuery again(&demo);
    again.exec(false);
    QCOMPARE(again.result(), int(dev::Failed));
}

void TestBaseQuery::userDatagram()
{
    LoggedRig rig(QStringLiteral("tst_bq_user"));
    const QByteArray request = MbSimDevice::withCrc(QByteArray::fromHex("010300280001"));
    QByteArray answer;
    QString message;
    QVERIFY(sendUserDatagram(&rig.dev, 1000, request, answer, message));
    QCOMPARE(answer, MbSimDevice::withCrc(QByteArray::fromHex("0103020410")));

    rig.sim.injectNext(MbSimDevice::Silence);
    QVERIFY(!sendUserDatagram(&rig.dev, 300, request, answer, message));
    QCOMPARE(message, QStringLiteral("Нет ответа"));

    // A short write still gives the line back: the next exchange gets it.
    rig.port.setShortWrite(true);
    message.clear();
    QVERIFY(!sendUserDatagram(&rig.dev, 300, request, answer, message));
    QCOMPARE(message, QStringLiteral("Ошибка при отправке сообщения"));
    rig.port.setShortWrite(false);
    QVERIFY(sendUserDatagram(&rig.dev, 1000, request, answer, message));
    QCOMPARE(rig.lines.count("<<< Запрос пользователя (tst_bq_user) >>>"), 4);
    QCOMPARE(rig.lines.count("<<< ОПЕРАЦИЮ НЕ УДАЛОСЬ ВЫПОЛНИТЬ >>>"), 2);
}

// While a slow query waits, the calling thread keeps handling its events: a
// timer handler runs a whole query on another device in the middle of the
// wait, and both end with their own results.
void TestBaseQuery::handlerRunsQueryWhileOneWaits()
{
    LoggedRig slow(QStringLiteral("tst_bq_outer"));
    LoggedRig quick(QStringLiteral("tst_bq_inner"));
    slow.sim.setDelayRange(400, 400);
    slow.sim.injectNext(MbSimDevice::Delay);
    quint16 outer = 0, inner = 0;
    bool innerDone = false, outerRunningMeanwhile = false;
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(5);
    DevQuery q(&slow.dev, QueryKind::Read, QStringLiteral("внешний"));
    q->bind(0, 157, -1, -1, false, &outer, 40);
    QTimer::singleShot(50, [&] {
        DevQuery nested(&quick.dev, QueryKind::Read, QStringLiteral("вложенный"));
        nested->bind(0, 157, -1, -1, false, &inner, 41);
        innerDone = nested.exec(true);
        outerRunningMeanwhile = q->isRunning();
    });
    QVERIFY(q.exec(true));
    QVERIFY(innerDone);
    QVERIFY(outerRunningMeanwhile);
    QVERIFY(ticks > 0);
    QCOMPARE(outer, quint16(1040));
    QCOMPARE(inner, quint16(1041));
    QVERIFY(slow.lines.has(QStringLiteral("<<< ГОТОВО (")));
    QVERIFY(quick.lines.has(QStringLiteral("<<< ГОТОВО (")));
}

// A worker thread (as the connecter threads are) runs a query with event
// processing: its own timers fire while it waits, and it sees the end.
void TestBaseQuery::workerThreadWaitsWithItsEvents()
{
    LoggedRig rig(QStringLiteral("tst_bq_worker"));
    rig.sim.setDelayRange(200, 200);
    rig.sim.injectNext(MbSimDevice::Delay);
    quint16 w = 0;
    bool ok = false;
    int ticks = 0;
    QThread *worker = QThread::create([&] {
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start(5);
        DevQuery q(&rig.dev, QueryKind::Read, QStringLiteral("поток"));
        q->bind(0, 157, -1, -1, false, &w, 40);
        ok = q.exec(true);
    });
    worker->start();
    // The port hand-over goes through this thread: keep its events running.
    QTRY_VERIFY_WITH_TIMEOUT(worker->isFinished(), 20000);
    worker->wait();
    delete worker;
    QVERIFY(ok);
    QCOMPARE(w, quint16(1040));
    QVERIFY(ticks > 0);
}

QTEST_GUILESS_MAIN(TestBaseQuery)
#include "tst_basequery.moc"
