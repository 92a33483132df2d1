#ifndef TAVROCOMMON_CONNECTOPTIONS_H
#define TAVROCOMMON_CONNECTOPTIONS_H

#include "tavrocommon/link/commsettings.h"

#include <QString>

class QDataStream;

// What a device stores about its line: the serial port's name and the remote
// connection, if any. The registry name identifies a shared port.
class ConnectOptions {
public:
    QString comPortName; // serial or modem line; empty for a TCP line
    CommSettings line;

    ConnectOptions() = default;
    // A direct serial line through the named port.
    explicit ConnectOptions(const QString &portName) : comPortName(portName) {}

    // "host:port" for a TCP line, otherwise the serial port's name.
    QString portName() const;
    bool isTcp() const { return line.type == CommSettings::Tcp; }
    // Two options denote the same line when their registry names are equal.
    bool sameLine(const ConnectOptions &o) const { return portName() == o.portName(); }
};

// The port name (empty for a TCP line), then the connection reference.
QDataStream &operator<<(QDataStream &s, const ConnectOptions &v);
QDataStream &operator>>(QDataStream &s, ConnectOptions &v);

#endif
