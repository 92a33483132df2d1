/*
 * Carries device frames over a TCP socket that the port owns. open starts the connection and waits
 * with a timeout chosen from the host, either running events or blocking. protectedWrite checks
 * whether the socket has closed, reconnects if so, and writes every byte. Reads poll the socket
 * directly with short waits. The slots only log errors and traffic, and protectedReadAll checks
 * that it runs in the socket's thread.
 */
#include "tavrocommon/link/inetport.h"

#include "tavrocommon/link/multistageprogress.h"

#include "genTools/errorhandler.h"
#include "genTools/traces.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QThread>
#include <QTimer>

// The socket has no parent and is deleted in the destructor; its signals go to this port's slots.
InetPort::InetPort(const ConnectOptions &options) : Port(options), sock(new QTcpSocket)
{
    connect(sock, &QAbstractSocket::errorOccurred, this, &InetPort::onSocketError);
    connect(sock, &QIODevice::readyRead, this, &InetPort::onBytesAvailable);
    connect(sock, &QIODevice::bytesWritten, this, &InetPort::onBytesWritten);
}

InetPort::~InetPort()
{
    // The port must be closed before it is destroyed; the destructor does not close it.
    GEH_ASSERT(!isOpen());
    delete sock;
}

QString InetPort::target() const
{
    return m_options.line.portDisplayName(QLatin1Char(':'));
}

QObject *InetPort::subObject() const
{
    return sock;
}

bool InetPort::canReadWrite() const
{
    return sock->isValid();
}

bool InetPort::isOpen() const
{
    // Host lookup and connecting states count as not open.
    return sock->state() == QAbstractSocket::ConnectedState;
}

bool InetPort::open(bool interactive)
{
    GEH_TRACE_SCOPE();
    GEH_ASSERT(!isOpen());
    const QString to = target();
    MultiStageProgress progress(interactive, 1, false);
    progress.nextStage(QStringLiteral("Устанавливаем соединение с ") + to);
    log()->add(QStringLiteral("устанавливаем соединение с %1...").arg(to));
    sock->connectToHost(m_options.line.hostAddress, m_options.line.tcpPort, QIODevice::ReadWrite,
                        QAbstractSocket::AnyIPProtocol);
    // A converter on this machine answers at once; a remote one gets 5 s.
    // Decided by the target host: while connecting, the socket's own local
    // address is not known yet.
    const QString host = m_options.line.hostAddress.trimmed();
    const bool loopback = host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
        || QHostAddress(host).isLoopback();
    const bool connected = waitConnected(loopback ? 200 : 5000, interactive);
    if (connected) {
        log()->add(QStringLiteral("соединение установлено"));
    } else {
        GEH_SET_LAST_ERROR(QStringLiteral("Не удалось соединиться с %1").arg(to), QString());
        GEH_SHOW_LAST_ERROR();
        log()->add(QStringLiteral("соединиться не удалось"));
        // abort drops an attempt still in progress, so the next open starts from the unconnected
        // state.
        sock->abort();
        sock->close();
    }
    progress.stop();
    return connected;
}

bool InetPort::waitConnected(int ms, bool interactive)
{
    // A non-interactive open, a call outside the application thread, or a socket living in another
    // thread each fall back to the blocking wait.
    if (!interactive || QThread::currentThread() != applicationThread()
        || sock->thread() != QThread::currentThread())
        return sock->waitForConnected(ms);
    // User input waits: the progress window is modal, and a click handler
    // must not start other work while the line is being opened.
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    // The loop ends when the limit runs out, or when the attempt succeeds or fails (the state
    // drops back to unconnected).
    connect(sock, &QAbstractSocket::stateChanged, &loop, [&loop](QAbstractSocket::SocketState s) {
        if (s == QAbstractSocket::ConnectedState || s == QAbstractSocket::UnconnectedState)
            loop.quit();
    });
    limit.start(ms);
    // If the state settled before this point, no signal would end the loop, so exec runs only
    // while the attempt is still pending.
    if (sock->state() == QAbstractSocket::HostLookupState || sock->state() == QAbstractSocket::ConnectingState)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The result comes from the state, so a timeout and a refused connection both give false.
    return sock->state() == QAbstractSocket::ConnectedState;
}

void InetPort::close()
{
    if (sock->state() != QAbstractSocket::UnconnectedState) {
        log()->add(QStringLiteral("закрываем соединение"));
        // close first lets the socket finish gracefully; abort drops it when it is still not
        // unconnected afterwards.
        sock->close();
        if (sock->state() != QAbstractSocket::UnconnectedState)
            sock->abort();
    }
}

bool InetPort::waitForReadyRead(int ms)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        // 1 ms waits let the socket take in data without an event loop. The loop ends on data, on
        // timeout or when the socket becomes invalid. With ms = 0 it checks once.
        sock->waitForReadyRead(1);
        if (sock->bytesAvailable() > 0)
            return true;
        if (timer.elapsed() >= ms)
            return false;
        if (!canReadWrite())
            return false;
        QThread::msleep(1);
    }
}

int InetPort::protectedWrite(const QByteArray &v)
{
    GEH_ASSERT(v.count());
    // Between exchanges no event loop may have watched the socket: look once
    // whether the peer has closed it, so that the reconnection below runs.
    if (sock->state() == QAbstractSocket::ConnectedState && sock->bytesAvailable() == 0)
        sock->waitForReadyRead(0);
    // After a lost connection, open(false) reconnects with the blocking wait; if that fails,
    // nothing is written and 0 is returned.
    if (sock->state() == QAbstractSocket::UnconnectedState) {
        log()->add(QStringLiteral("требуется переоткрытие TCP-соединения"));
        close();
        if (!open(false))
            return 0;
    }
    int sent = 0;
    while (sent < v.size()) {
        // write may take only part of the bytes, so the loop continues from where the last call
        // stopped.
        const qint64 n = sock->write(v.constData() + sent, v.size() - sent);
        if (n < 0) {
            log()->addHex(QStringLiteral("не удалось отправить: "), v);
            break;
        }
        log()->addHex(QStringLiteral("отправляем: "), v.mid(sent, int(n)));
        sent += int(n);
    }
    // The return value counts the bytes handed to the socket, not bytes confirmed as sent.
    sock->waitForBytesWritten(1);
    return sent;
}

QByteArray InetPort::protectedReadAll()
{
    // A wrong thread is reported as a failed assertion, but the read still goes on.
    if (sock->thread() != QThread::currentThread())
        geh::ErrorHandler::instance()->assertFailed(GEH_CONTEXT,
                                                    QStringLiteral("sock.thread() == QThread::currentThread()"));
    const QByteArray bytes = sock->readAll();
    if (!bytes.isEmpty())
        log()->addHex(QStringLiteral(" принимаем: "), bytes);
    return bytes;
}

QString InetPort::errorLine(int error, const QString &text)
{
    // Example: error 1 with "Connection refused" gives "ошибка соединения 0x01: Connection
    // refused"; 255 gives "0xFF".
    return QStringLiteral("ошибка соединения 0x%1: %2")
        .arg(QString::number(error, 16).toUpper().rightJustified(2, QLatin1Char('0')), text);
}

void InetPort::onSocketError(QAbstractSocket::SocketError error)
{
    // The 1 ms waits above raise timeout errors all the time, so these are not logged.
    if (error == QAbstractSocket::SocketTimeoutError)
        return;
    log()->add(errorLine(int(error), sock->errorString()));
}

void InetPort::onBytesAvailable()
{
    log()->add(QStringLiteral("пришёл ответ"));
}

void InetPort::onBytesWritten(qint64 count)
{
    log()->add(QStringLiteral("отправлено %1 байт").arg(count));
}
