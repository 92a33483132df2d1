#ifndef TAVROCOMMON_QTPORT_H
#define TAVROCOMMON_QTPORT_H

#include "tavrocommon/link/port.h"

#include <QSerialPort>

// A direct serial line through the Qt serial port. The serial port object is
// the port's sub-object: it follows the port into the query thread and back,
// and every operation on it runs in the thread it lives in.
class QtPort : public Port {
    Q_OBJECT
public:
    explicit QtPort(const ConnectOptions &options);
    ~QtPort() override;

    bool waitForReadyRead(int ms) override;
    bool setup(const SerialSettings &s) override;
    QObject *subObject() const override;
    bool canReadWrite() const override;
    int protectedWrite(const QByteArray &v) override;
    QByteArray protectedReadAll() override;
    bool isOpen() const override;
    bool open(bool interactive) override;
    void close() override;

private:
    void checkThread(const char *function) const;

    QSerialPort *p;
};

#endif
