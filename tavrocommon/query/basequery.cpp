/*
 * Runs one device exchange. exec takes the device's port for the calling thread, starts the query
 * thread, hands the port over and waits, optionally in an event loop. run logs the exchange, calls
 * repairKeys and then readArchive or processItems, maps exceptions to a result, calls clearItems
 * and frees the port. sendDatagram is the per-request loop the hooks use: send, wait in short
 * steps, feed the buffer to ResponseAnalyzer, then retry, stretch the time-out or finish according
 * to its verdict. Every answer, loss or invalid answer goes to the port statistics that later
 * time-outs are taken from.
 */
#include "tavrocommon/query/basequery.h"

#include "genTools/errorhandler.h"
#include "genTools/startnearcaller.h"
#include "tavrocommon/link/answertracker.h"
#include "genTools/traces.h"
#include "tavrocommon/query/devicemessageprinter.h"
#include "tavrocommon/query/mbcmd.h"
#include "tavrocommon/query/mbframe.h"
#include "tavrocommon/link/port.h"
#include "tavrocommon/link/portlog.h"
#include "tavrocommon/link/portstats.h"
#include "tavrocommon/device/qdevice.h"
#include "tavrocommon/query/queryitem.h"
#include "tavrocommon/query/responseanalyzer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <exception>

namespace {

// Event codes for the port statistics: an accepted answer, a lost request (time-out) and an
// invalid answer.
enum StatEvent { EvAnswered = 0, EvLost = 0x8000, EvInvalid = 0xC000 };

} // namespace

BaseQuery::BaseQuery(QDevice *device, QueryKind kind, const QString &title)
    : m_device(device), m_kind(kind), m_result(dev::NoResult), m_title(title),
      m_exchanged(nullptr), m_exceptionCode(0)
{
}

BaseQuery::~BaseQuery()
{
    // A thread still running is waited for, so the QThread is not destroyed while run still uses
    // its members.
    if (isRunning())
        wait();
}

// These bodies only invoke GEH_PURE_VIRTUAL, and derived queries supply the real ones; beginBlock
// does nothing and unlockWrite reports success.
void BaseQuery::bind(int, int, int, int, bool, quint16 *, qint16) { GEH_PURE_VIRTUAL(); }
void BaseQuery::bind(int, int, int, int, bool, QVector<quint16> *, int, qint16) { GEH_PURE_VIRTUAL(); }
void BaseQuery::beginBlock(const QString &) {}
void BaseQuery::repairKeys() { GEH_PURE_VIRTUAL(); }
void BaseQuery::readArchive() { GEH_PURE_VIRTUAL(); }
void BaseQuery::processItems() { GEH_PURE_VIRTUAL(); }
void BaseQuery::clearItems() { GEH_PURE_VIRTUAL(); }
bool BaseQuery::unlockWrite() { return true; }

void BaseQuery::setPartlyDone(bool *flag)
{
    // The flag is cleared at once, so the caller sees false even when exec fails before run
    // starts.
    m_exchanged = flag;
    if (m_exchanged)
        *m_exchanged = false;
}

void BaseQuery::setExchanged(bool on)
{
    if (m_exchanged)
        *m_exchanged = on;
}

QString BaseQuery::resultName(int result)
{
    switch (result) {
    case dev::Done: return QStringLiteral("ГОТОВО");
    case dev::Failed: return QStringLiteral("ОПЕРАЦИЮ НЕ УДАЛОСЬ ВЫПОЛНИТЬ");
    case dev::Cancelled: return QStringLiteral("ОТМЕНЕНО ПОЛЬЗОВАТЕЛЕМ");
    default:
        GEH_ASSERT(0);
        return QStringLiteral("???");
    }
}

void logToDevice(QDevice *d, const QString &text)
{
    // A demo device has no exchange to log, so nothing is written for it.
    if (!d || d->isDemo())
        return;
    if (PortLog *l = d->portLog())
        l->add(text);
}

void BaseQuery::log(const QString &text)
{
    // While the query holds a port, that port's log is used; otherwise the line goes to the
    // device's current port log.
    if (m_port)
        m_port->log()->add(text);
    else
        logToDevice(m_device, text);
}

void BaseQuery::exec(bool processEvents)
{
    // The port is taken for the calling thread first and handed to the query
    // thread once that runs: a thread that the system refuses to start (too
    // many threads, no memory for its stack) then leaves nothing held.
    if (!m_device->isDemo()) {
        Port *port = m_device->port();
        // attach binds the port to the calling thread with the device's serial settings; if it
        // fails, exec ends with Failed before any thread exists.
        if (!port || !port->attach(QThread::currentThread(), m_device->serialSettings())) {
            m_result = dev::Failed;
            log(QStringLiteral("Ошибка при вызове moveToThread()"));
            return;
        }
        m_port = port;
    }
    {
        TraceScope trace("tavrocommon/basequery", __LINE__, "exec");
        // StartNearCaller and the semaphore live in this block; run reaches them through m_near
        // and m_go, which are cleared on every path before the block ends.
        StartNearCaller near;
        QSemaphore go;
        m_near = &near;
        m_go = &go;
        start(QThread::InheritPriority);
        near.restoreCaller();
        // Neither running nor finished after start means the thread never started; the port taken
        // above is freed here because run, which normally frees it, never ran.
        if (!isRunning() && !isFinished()) {
            m_near = nullptr;
            m_go = nullptr;
            m_result = dev::Failed;
            log(QStringLiteral("Не удалось запустить поток запроса"));
            if (m_port)
                m_port->free();
            m_port = nullptr;
            m_device->setLastQueryFailed(true);
            return;
        }
        // The port is passed to the query thread only now, while run is still blocked in
        // m_go->acquire().
        if (m_port)
            m_port->passTo(this);
        if (processEvents) {
            // The calling thread handles its events as they come and wakes
            // the moment the query thread ends: no polling, no CPU while the
            // device is silent. The thread is held at its start until the
            // quit is connected, so it cannot be missed; the slow timer is
            // only a safety net.
            QEventLoop loop;
            // Queued, so the quit is delivered in the loop's own thread; it is connected before go
            // is released, so even an instant finish is caught.
            connect(this, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
            QTimer guard;
            guard.setInterval(500);
            // Every 500 ms the loop also quits if the thread has finished, in case the finished
            // signal was not delivered.
            QObject::connect(&guard, &QTimer::timeout, &loop, [this, &loop] {
                if (isFinished())
                    loop.quit();
            });
            go.release();
            guard.start();
            loop.exec(QEventLoop::AllEvents);
        } else {
            // Without processEvents the caller simply blocks in wait below.
            go.release();
        }
        // wait returns only after run has freed the port, so clearing m_port afterwards cannot
        // race with the query thread.
        wait();
        m_near = nullptr;
        m_go = nullptr;
    }
    m_port = nullptr;
    // Only Failed marks the device's last query as failed; Done and Cancelled both clear it.
    m_device->setLastQueryFailed(m_result == dev::Failed);
}

void BaseQuery::run()
{
    // Releasing m_near tells exec that the thread is up; acquiring m_go then holds run until exec
    // has passed the port to this thread.
    if (m_near)
        m_near->release();
    if (m_go)
        m_go->acquire();
    DeviceMessagePrinter printer(m_device);
    m_result = dev::NoResult;
    log(QStringLiteral("<<< %1: %2 (%3) >>>")
            .arg(m_kind == QueryKind::Write ? QStringLiteral("ЗАПИСЬ") : QStringLiteral("ЧТЕНИЕ"))
            .arg(m_title, m_device->name()));
    QElapsedTimer timer;
    timer.start();
    setExchanged(false);
    try {
        repairKeys();
        checkCancel();
        if (m_kind == QueryKind::Archive)
            readArchive();
        else
            processItems();
        m_result = dev::Done;
    } catch (dev::QueryResult r) {
        m_result = r;
    } catch (const std::exception &e) {
        // A fault in the exchange code: the query fails, the program goes on.
        geh::ErrorHandler::instance()->writeToLog(geh::ErrorContext(__FILE__, "run", __LINE__),
                                                  geh::ERROR, QStringLiteral("EXCEPTION CATCHED"),
                                                  QString::fromLocal8Bit(e.what()));
        m_result = dev::Failed;
    } catch (...) {
        geh::ErrorHandler::instance()->writeToLog(geh::ErrorContext(__FILE__, "run", __LINE__),
                                                  geh::ERROR, QStringLiteral("EXCEPTION CATCHED"),
                                                  QString());
        m_result = dev::Failed;
    }
    // The result line is logged before clearItems runs, with the time measured from just before
    // the exchange started.
    log(QStringLiteral("<<< %1 (%2 мс) >>>").arg(resultName(m_result)).arg(timer.elapsed()));
    // clearItems runs on every path, and an exception from it is only logged, so the port below is
    // still freed.
    try {
        clearItems();
    } catch (...) {
        geh::ErrorHandler::instance()->writeToLog(geh::ErrorContext(__FILE__, "run", __LINE__),
                                                  geh::ERROR, QStringLiteral("EXCEPTION CATCHED"),
                                                  QString());
    }
    // The port is freed in the query thread itself, after its last log line.
    if (m_port)
        m_port->free();
    debugOut(QStringLiteral("<<<<<<<<<<<<<<<<<< thread finished........................"));
}

void BaseQuery::checkCancel()
{
    if (m_device->isDemo())
        return;
    // Nothing is cancelled while the device is connecting or connected; any other status counts as
    // a cancel request.
    const int st = m_device->connectStatus();
    if (st == QDevice::Connecting || st == QDevice::Connected)
        return;
    // Writes and archive reads, once started, run to their end.
    if (m_kind != QueryKind::Read && isRunning())
        return;
    log(QStringLiteral("=== Выполнение запроса отменено пользователем: %1 ===").arg(m_title));
    // Thrown as a dev::QueryResult value; run catches it and records Cancelled.
    throw dev::Cancelled;
}

int BaseQuery::timeout(bool late, bool unlock)
{
    // Uses the held port's adaptive time-out for this query kind, chosen by late and unlock;
    // m_port is dereferenced directly, so a port must be held.
    return m_port->stats().adaptiveTimeout(late, int(m_kind), unlock);
}

QByteArray BaseQuery::buildRequest(const QueryItem &item)
{
    // Only Modbus frames are built here; for another protocol the check fails, and the empty frame
    // makes sendDatagram return false.
    if (!GEH_CHECK(m_device->protocol() == dev::Modbus))
        return QByteArray();
    return buildModbusRequest(item, m_device->info().isTavro(210, 1));
}

bool BaseQuery::sendDatagram(QueryItem &item, int attemptsLeft, bool unlock, bool firstAttempt)
{
    const bool modbus = m_device->protocol() == dev::Modbus;
    // Each pass of the outer loop is one attempt; the attempt count is decremented on each retry,
    // and reaching zero ends with an error shown.
    for (;; --attemptsLeft, firstAttempt = false) {
        if (attemptsLeft <= 0) {
            GEH_SET_LAST_ERROR(QStringLiteral("Не удалось выполнить запрос"), QString());
            GEH_SHOW_LAST_ERROR();
            return false;
        }
        // Before every write attempt that is not itself the unlock request, the unlock runs again,
        // and its failure ends the exchange.
        if (!unlock && item.kind == QueryKind::Write) {
            if (!unlockWrite())
                return false;
        }
        const QByteArray request = buildRequest(item);
        if (request.isEmpty())
            return false;
        Port *port = m_port;
        // Pending input is discarded only before the first attempt; on later attempts those bytes
        // stay and reach the analyser.
        if (firstAttempt)
            port->readAll();

        QElapsedTimer timer;
        timer.start();
        if (port->write(request) != request.size()) {
            GEH_SET_LAST_ERROR(QStringLiteral("Ошибка при отправке сообщения"), QString());
            GEH_SHOW_LAST_ERROR();
            return false;
        }
        // late holds for the last three attempts (attemptsLeft below 4); the floor of 1 ms keeps
        // the division by t0 below defined.
        const int t0 = qMax(1, timeout(attemptsLeft < 4, unlock));
        int t = t0;
        QByteArray buffer;
        // addEvent's last argument is true for the final attempt's loss or invalid answer, and
        // always true for an accepted or exception answer.
        const bool last = attemptsLeft == 1;
        bool retry = false;
        bool analyseNow = false;
        while (!retry) {
            if (!analyseNow) {
                // Wait step: never longer than 10 ms, so that a cancel and new
                // bytes are noticed at once.
                // The time-out comes when more than t ms have passed: wait
                // up to that point rather than spinning through its last
                // millisecond.
                const qint64 remaining = qBound<qint64>(0, t + 1 - timer.elapsed(), 10);
                if (!port->waitForReadyRead(int(remaining))) {
                    // A line that is gone (the modem lost its carrier, the
                    // peer closed the connection) brings nothing more, and
                    // its waits return at once: the attempt ends now instead
                    // of spinning to its time-out. The next one finds out
                    // whether the line can still carry a request.
                    if (!port->isOpen() || timer.elapsed() > t) {
                        log(QStringLiteral("--- Таймаут ---"));
                        port->stats().addEvent(EvLost, int(timer.elapsed()), request, last);
                        retry = true;
                        // With retry set, continue leaves the inner loop, and the outer loop
                        // starts the next attempt with one fewer left.
                        continue;
                    }
                }
            }
            analyseNow = false;
            // Read step.
            checkCancel();
            buffer += port->readAll();
            // Nothing has arrived yet (a wait returned early or timed out within t), so the loop
            // waits again.
            if (buffer.isEmpty())
                continue;
            // The analyser sees everything gathered in this attempt, not just the latest bytes.
            const ResponseAnalyzer a(item, port, modbus, request, buffer, firstAttempt);
            // A valid device address found in the reply is stored on the device, whatever the
            // status.
            if (a.deviceAddress().isValid())
                m_device->setAddress(a.deviceAddress());
            switch (a.status()) {
            case ResponseAnalyzer::Garbage:
                // The leading bad bytes are dropped and the rest is analysed again at once,
                // without waiting.
                buffer.remove(0, a.garbageCount());
                analyseNow = true;
                break;
            case ResponseAnalyzer::Incomplete:
                // Stretch when less than one base time-out remains and t is at most four times t0.
                // With t0 = 200, t grows 200, 400, 600, 800, 1000 and then stops, since 1000 / 200
                // = 5.
                if (t - timer.elapsed() < t0 && t / t0 <= 4) {
                    log(QStringLiteral("увеличиваем таймаут с %1 до %2 мс").arg(t).arg(t + t0));
                    t += t0;
                }
                break;
            case ResponseAnalyzer::ExcessLength:
            case ResponseAnalyzer::BadCrc:
            case ResponseAnalyzer::Mismatch:
                // A reply that is too long, has a bad CRC or does not match the request counts as
                // invalid and starts the next attempt at once.
                port->stats().addEvent(EvInvalid, int(timer.elapsed()), request, last);
                retry = true;
                break;
            case ResponseAnalyzer::ExceptionFlag:
                port->stats().addEvent(EvAnswered, int(timer.elapsed()), request, true);
                // The device refused the request: the code is kept for exceptionCode, and the
                // exchange fails without further attempts.
                m_exceptionCode = a.exceptionCode();
                return false;
            case ResponseAnalyzer::Ok:
                port->stats().addEvent(EvAnswered, int(timer.elapsed()), request, true);
                // A write's answer carries no values (a multi-register write
                // answers with its start and count only).
                if (modbus && (item.function == MbCmd::ReadCoils || item.function == MbCmd::ReadDiscrete))
                    item.data.applyModbusBits(a.data());
                else if (item.kind != QueryKind::Write)
                    item.data.applyResults(a.data(), m_device->protocol());
                return true;
            case ResponseAnalyzer::PreviousAnswer:
                // A reply to an earlier attempt is cut from the buffer by the port's answer
                // tracker, and the remainder is analysed immediately.
                port->tracker().cutPreviousAnswer(buffer);
                analyseNow = true;
                break;
            }
        }
    }
}

bool sendUserDatagram(QDevice *d, int timeoutMs, const QByteArray &request, QByteArray &answer,
                      QString &message)
{
    // Only for a real device; a demo device has no port to attach.
    if (!GEH_CHECK(!d->isDemo()))
        return false;
    Port *port = d->port();
    // If the port cannot be attached to the calling thread, the function returns false without
    // logging or setting message.
    if (!port || !port->attach(QThread::currentThread(), d->serialSettings()))
        return false;
    PortLog *log = port->log();
    // %3 is the only placeholder, so arg fills it with the device name.
    log->add(QStringLiteral("<<< Запрос пользователя (%3) >>>").arg(d->name()));
    // Stale input is dropped, so the answer holds only what arrives after this request.
    port->readAll();
    bool ok = false;
    QString resultText;
    if (port->write(request) != request.size()) {
        message = QStringLiteral("Ошибка при отправке сообщения");
        resultText = BaseQuery::resultName(dev::Failed);
    } else {
        QElapsedTimer timer;
        timer.start();
        answer.clear();
        for (;;) {
            const qint64 left = timeoutMs - timer.elapsed();
            // Each wait gets whatever is left of the total time; collection ends when that is
            // spent or a wait for the rest of it brings nothing.
            if (left <= 0 || !port->waitForReadyRead(int(left)))
                break;
            answer += port->readAll();
        }
        // Any bytes at all count as success; their content is not checked.
        if (!answer.isEmpty()) {
            ok = true;
            resultText = BaseQuery::resultName(dev::Done);
        } else {
            message = QStringLiteral("Нет ответа");
            resultText = BaseQuery::resultName(dev::Failed);
        }
    }
    log->add(QStringLiteral("<<< %1 >>>").arg(resultText));
    // The port is given back on every path, a failed send included.
    port->free();
    return ok;
}
