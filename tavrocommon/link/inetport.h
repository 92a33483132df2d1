#ifndef TAVROCOMMON_INETPORT_H
#define TAVROCOMMON_INETPORT_H

#include "tavrocommon/link/port.h"

#include <QAbstractSocket>
#include <QTcpSocket>

// A TCP line to a serial converter: the device frames go over the stream as
// they would over the wire. Reconnects by itself before a write when the
// connection was lost.
class InetPort : public Port {
    Q_OBJECT
public:
    explicit InetPort(const ConnectOptions &options);
    ~InetPort() override;

    bool waitForReadyRead(int ms) override;
    QObject *subObject() const override;
    bool canReadWrite() const override;
    int protectedWrite(const QByteArray &v) override;
    QByteArray protectedReadAll() override;
    bool isOpen() const override;
    bool open(bool interactive) override;
    void close() override;

    // "0x%1: %2" error line text of a socket error (two hex digits at least).
    static QString errorLine(int error, const QString &text);

private slots:
    void onSocketError(QAbstractSocket::SocketError error);
    void onBytesAvailable();
    void onBytesWritten(qint64 count);

private:
    QString target() const;
    // Waits at most ms for the connection started by open. An interactive
    // open in the application's thread keeps its events running (the windows
    // repaint, timers fire); a reconnection before a write, or an open in
    // another thread, waits blocking. True when connected.
    bool waitConnected(int ms, bool interactive);

    QTcpSocket *sock;
};

#endif
