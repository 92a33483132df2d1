/*
 * Gives a line's registry name and streams it as the port name, then the connection reference; for
 * a TCP line the port name is written empty.
 */
#include "tavrocommon/link/connectoptions.h"

#include <QDataStream>

QString ConnectOptions::portName() const
{
    return isTcp() ? line.portDisplayName(QLatin1Char(':')) : comPortName;
}

QDataStream &operator<<(QDataStream &s, const ConnectOptions &v)
{
    return s << (v.isTcp() ? QString() : v.comPortName) << v.line;
}

QDataStream &operator>>(QDataStream &s, ConnectOptions &v)
{
    return s >> v.comPortName >> v.line;
}
