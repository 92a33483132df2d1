#include "tavrocommon/link/port.h"

#include "tavrocommon/link/portthreadmover.h"

#include "genTools/errorhandler.h"
#include "genTools/traces.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace {

QString logName(const ConnectOptions &o)
{
    return o.isTcp() ? o.line.portDisplayName(QLatin1Char('-')) : o.portName();
}

} // namespace

Port::Port(const ConnectOptions &options) : m_options(options), m_log(logName(options))
{
    connect(this, &Port::threadChange, PortThreadMover::instance(), &PortThreadMover::moveObjectToThread,
            Qt::BlockingQueuedConnection);
}

Port::~Port() = default;

QThread *Port::applicationThread()
{
    QCoreApplication *app = QCoreApplication::instance();
    return app ? app->thread() : nullptr;
}

bool Port::setup(const SerialSettings &)
{
    return true;
}

PortLog *Port::log()
{
    return &m_log;
}

QObject *Port::subObject() const
{
    return nullptr;
}

bool Port::canReadWrite() const
{
    GEH_ASSERT(0);
    return false;
}

void Port::lockIO()
{
    QElapsedTimer timer;
    timer.start();
    while (!m_io.tryAcquire()) {
        QThread::msleep(1);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    debugOut(QStringLiteral("\"%1\" acquired in %2 ms").arg(QStringLiteral("LockIO")).arg(timer.elapsed()));
}

void Port::handOver(QThread *t)
{
    QObject *sub = subObject();
    if (thread() == QThread::currentThread()) {
        moveToThread(t);
        if (sub)
            sub->moveToThread(t);
        return;
    }
    PortThreadMover *mover = PortThreadMover::instance();
    if (mover->thread() == QThread::currentThread()) {
        // A blocking call into our own thread would wait for ever.
        mover->moveObjectToThread(this, t);
        if (sub)
            mover->moveObjectToThread(sub, t);
        return;
    }
    emit threadChange(this, t);
    if (sub)
        emit threadChange(sub, t);
}

// The kind's setup works on its I/O object, which only the thread that owns
// it may touch, so the calling thread takes the port first; a failed setup
// gives it back to the application's thread.
bool Port::attach(QThread *t, const SerialSettings &s)
{
    lockIO();
    handOver(QThread::currentThread());
    if (!setup(s)) {
        handOver(applicationThread());
        m_io.release();
        return false;
    }
    handOver(t);
    return true;
}

void Port::passTo(QThread *t)
{
    if (!isHeld())
        geh::ErrorHandler::instance()->assertFailed(GEH_CONTEXT, QStringLiteral("isHeld()"));
    if (thread() != QThread::currentThread())
        geh::ErrorHandler::instance()->assertFailed(GEH_CONTEXT, QStringLiteral("thread() == QThread::currentThread()"));
    handOver(t);
}

void Port::toApplicationThread()
{
    handOver(applicationThread());
}

void Port::free()
{
    if (thread() != QThread::currentThread())
        geh::ErrorHandler::instance()->assertFailed(GEH_CONTEXT, QStringLiteral("thread() == QThread::currentThread()"));
    QObject *sub = subObject();
    if (sub && sub->thread() != QThread::currentThread())
        geh::ErrorHandler::instance()->assertFailed(
            GEH_CONTEXT, QStringLiteral("subObject()->thread() == QThread::currentThread()"));
    handOver(applicationThread());
    m_io.release();
}

int Port::write(const QByteArray &request)
{
    m_tracker.setSend(request);
    return protectedWrite(request);
}

QByteArray Port::readAll()
{
    const QByteArray bytes = protectedReadAll();
    m_tracker.addRead(bytes);
    return bytes;
}

void Port::finalize()
{
    debugOut(QStringLiteral("Port::finalize()"));
    lockIO();
    handOver(QThread::currentThread());
    readAll();
    // Closed while this thread owns the line: the last user may be a worker
    // thread (a connect-all thread whose device did not answer).
    close();
    free();
    m_tracker.finish();
    log()->add(PortStats::report(m_stats.compute(true)));
}
