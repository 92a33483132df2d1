#include "fixtures/fakemodem.h"
#include "fixtures/mbsimdevice.h"
#include "fixtures/mbsimline.h"
#include "fixtures/portprobe.h"
#include "fixtures/portsetup.h"
#include "fixtures/recordingprinter.h"
#include "fixtures/simprofiles.h"
#include "fixtures/simrig.h"
#include "fixtures/watchdog.h"

#include "tavrocommon/query/basequery.h"
#include "tavrocommon/query/devquery.h"
#include "tavrocommon/link/inetport.h"
#include "tavrocommon/link/mdmport.h"
#include "tavrocommon/link/portlog.h"
#include "tavrocommon/link/portstats.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>

#include <stdexcept>

#include <sys/resource.h>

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

// A port of kind P that counts the waits asked of it after its line is gone.
template <class P>
class DeadWaitCounter : public P {
public:
    using P::P;
    bool waitForReadyRead(int ms) override
    {
        if (!this->isOpen())
            ++deadWaits;
        return P::waitForReadyRead(ms);
    }
    int deadWaits = 0;
};

// Process CPU time in ms (all threads).
qint64 cpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return qint64(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000
           + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000;
}

// A connected Tavro 210 on port, as the connecter leaves it.
void useLine(QDevice &d, Port *port, const QString &name)
{
    d.setName(name);
    d.setProtocol(dev::Modbus);
    d.setSerialSettings(SerialSettings::defaults());
    d.setAddress(DevAddress(true, 1));
    d.setDetectedInfo(DevInfo(DevInfo::Tavro, 210, 10, 12, false));
    d.setPort(port);
    d.setConnectStatus(QDevice::Connected);
}

// Runs a read of register 40 on d while lineGone (called after 200 ms)
// takes the line away; prints the process CPU over the wall time from then
// to the end of the attempt's time-out (500 ms after its request, when the
// line has no answer statistics yet), or to the query's end when later.
int readWhileLineGoes(QDevice &d, const std::function<void()> &lineGone, const char *what)
{
    quint16 w = 0;
    DevQuery q(&d, QueryKind::Read, QStringLiteral("обрыв линии"));
    q->bind(0, 157, -1, -1, false, &w, 40);
    QElapsedTimer wall;
    qint64 cpu0 = 0;
    QTimer::singleShot(200, [&] {
        lineGone();
        cpu0 = cpuMs();
        wall.start();
    });
    q.exec(true);
    if (wall.isValid() && wall.elapsed() < 300)
        QThread::msleep(ulong(300 - wall.elapsed()));
    const qint64 ms = qMax<qint64>(1, wall.elapsed());
    const qint64 cpu = cpuMs() - cpu0;
    qInfo("%s: %lld ms CPU in the %lld ms from the loss to the attempt's time-out (%.1f %% of a core)", what, cpu,
          ms, 100.0 * double(cpu) / double(ms));
    return q->result();
}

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
    void disconnectWhileWaiting_data();
    void disconnectWhileWaiting();
    void threadThatCannotStart_data();
    void threadThatCannotStart();
    void carrierLostDuringExchange();
    void tcpPeerGoneDuringExchange();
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

void TestBaseQuery::disconnectWhileWaiting_data()
{
    QTest::addColumn<bool>("write");
    QTest::addColumn<int>("result");
    QTest::newRow("read") << false << int(dev::Cancelled);
    QTest::newRow("write") << true << int(dev::Done);
}

// The user disconnects a device while its query waits for a slow answer:
// the line is closed only after the query has given the port back, a read
// ends cancelled, a write runs to its end, and the device connects again.
void TestBaseQuery::disconnectWhileWaiting()
{
    QFETCH(bool, write);
    PortTestDir dir;
    QVERIFY(dir.enter());
    dir.holdSettings();
    RecordingPrinter rec;
    SimDeviceLine line;
    QVERIFY(line.isValid());
    line.speakModbus(supportedSimProfiles().at(3), 17);
    QScopedPointer<QDevice> d(QDevice::createDevice(ConnectOptions(line.path()), dev::Modbus, DevAddress(true, 17)));
    d->setName(QStringLiteral("обрыв"));
    d->setSerialSettings(SerialSettings::withRate(19200));
    QVERIFY(d->connect(false));
    // Answers after 1.5 s are within the line's time-out: the unlock word
    // and the write, or the read, each come back late but in time.
    for (int i = 0; i < 11; ++i)
        d->port()->stats().addEvent(PortStats::Ok, 2000, QByteArray(1, char(i)), true);
    {
        auto l = line.lock();
        line.modbus().setDelayRange(1500, 1500);
        line.modbus().injectNext(MbSimDevice::Delay, 2);
    }
    quint16 w = 3;
    DevQuery q(d.data(), write ? QueryKind::Write : QueryKind::Read, QStringLiteral("обрыв"));
    q->bind(0, 157, -1, -1, false, &w, 40);
    QTimer::singleShot(300, [&] { d->disconnect(); });
    {
        Watchdog dog(30000, "query of a device disconnected while it waits");
        q.exec(true);
    }
    QTEST(q->result(), "result");
    QVERIFY(d->isDisconnected());
    QCOMPARE(rec.conditions(), QStringList());
    if (write) {
        auto l = line.lock();
        QCOMPARE(line.modbus().holding(40), quint16(3));
    }
    // The line was closed and can be opened again.
    QVERIFY(d->connect(false));
    w = 0;
    DevQuery again(d.data(), QueryKind::Read, QStringLiteral("снова"));
    again->bind(0, 157, -1, -1, false, &w, 40);
    QVERIFY(again.exec(true));
    d->disconnect();
}

void TestBaseQuery::threadThatCannotStart_data()
{
    QTest::addColumn<bool>("processEvents");
    QTest::newRow("processing events") << true;
    QTest::newRow("blocking") << false;
}

// A query thread that cannot start (a stack the system refuses): exec
// returns a failure at once and the line is free for the next exchange.
void TestBaseQuery::threadThatCannotStart()
{
    QFETCH(bool, processEvents);
    RecordingPrinter rec;
    LoggedRig rig(QStringLiteral("tst_bq_nostart"));
    quint16 w = 0;
    {
        DevQuery q(&rig.dev, QueryKind::Read, QStringLiteral("без потока"));
        q->bind(0, 157, -1, -1, false, &w, 40);
        q->setStackSize(1);
        Watchdog dog(10000, "query whose thread cannot start");
        QVERIFY(!q.exec(processEvents));
        QCOMPARE(q->result(), int(dev::Failed));
    }
    QVERIFY(rig.dev.lastQueryFailed());
    QVERIFY(!rig.port.isHeld());
    QCOMPARE(rig.port.thread(), QThread::currentThread());
    DevQuery next(&rig.dev, QueryKind::Read, QStringLiteral("следующий"));
    next->bind(0, 157, -1, -1, false, &w, 40);
    Watchdog dog(10000, "query after one whose thread could not start");
    QVERIFY(next.exec(processEvents));
    QCOMPARE(w, quint16(1040));
}

// The modem loses its carrier while a read waits for its answer: the query
// does not spin on the dead line for the rest of the attempt, and fails.
void TestBaseQuery::carrierLostDuringExchange()
{
    PortTestDir dir;
    QVERIFY(dir.enter());
    RecordingPrinter rec;
    FakeModem modem;
    QVERIFY(modem.isValid());
    modem.setEcho(false);
    {
        auto l = modem.lock();
        modem.device().setHolding(40, 7);
        modem.device().injectNext(MbSimDevice::Silence);
    }
    DeadWaitCounter<MdmPort> port(modemLine(modem.path(), QStringLiteral("5551234")));
    QVERIFY(port.open(false));
    QDevice d;
    useLine(d, &port, QStringLiteral("модем"));
    const int result = readWhileLineGoes(d, [&] { modem.dropCarrier(); }, "carrier lost");
    QCOMPARE(result, int(dev::Failed));
    QVERIFY2(port.deadWaits <= 1, qPrintable(QString::number(port.deadWaits)));
    d.setPort(nullptr);
}

// The TCP peer closes the connection while a read waits: the attempt ends
// without spinning, and the next one reconnects and gets the answer.
void TestBaseQuery::tcpPeerGoneDuringExchange()
{
    PortTestDir dir;
    QVERIFY(dir.enter());
    RecordingPrinter rec;
    MbSimTcp peer;
    QVERIFY(peer.isValid());
    {
        auto l = peer.lock();
        peer.device().setHolding(40, 7);
        peer.device().injectNext(MbSimDevice::Silence);
    }
    DeadWaitCounter<InetPort> port(tcpLine(peer.port()));
    QVERIFY(port.open(false));
    QDevice d;
    useLine(d, &port, QStringLiteral("tcp"));
    const int result = readWhileLineGoes(d, [&] { peer.dropClient(); }, "peer gone");
    QCOMPARE(result, int(dev::Done));
    QCOMPARE(peer.acceptedCount(), 2);
    QVERIFY2(port.deadWaits <= 1, qPrintable(QString::number(port.deadWaits)));
    port.close();
    d.setPort(nullptr);
}

QTEST_GUILESS_MAIN(TestBaseQuery)
#include "tst_basequery.moc"
