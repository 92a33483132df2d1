#ifndef TAVROCOMMON_OVXDATAGRAM_H
#define TAVROCOMMON_OVXDATAGRAM_H

#include "tavrocommon/query/querykind.h"

#include <QByteArray>
#include <QString>

class QueryItem;

// Orvex datagrams. Request and reply share one layout (one byte per field):
//
//   16 16 16  cmd  idHi idLo  addr  n  data[n]  crc8  04
//
// cmd names the operation and the memory kind (cmdCode), id is the
// controller's two-byte identifier, addr the byte address in that memory and
// n (0..16) the number of data bytes: the bytes to write, or n zero bytes for
// a read. The CRC-8 (Dallas/Maxim) covers everything before it. A reply
// repeats the first 8 bytes, then carries the values read (or the bytes
// written), its own CRC-8 and 04.
//
// The archive request is a fixed datagram (cmd C8, addr 2F, n 1, data 08);
// its reply repeats the 11 request bytes, then carries the archive as text
// records separated by CR, and ends with 04.
namespace ovx {
// The largest number of data bytes in one datagram.
const int MaxDatagramDataSize = 16;
// Length of the archive request, and of the header of its reply.
const int ArchiveRequestSize = 11;
const char Terminator = 0x04;
} // namespace ovx

// Command byte of a request: C0 read, C1 write, C8 archive, plus 00, 02, 10
// or 12 for the memory kinds 0 to 3 of the item's entry.
quint8 cmdCode(const QueryItem &item);
// The request datagram of an item (read, write or archive record).
QByteArray datagram(const QueryItem &item);
// The archive request to the controller with the given identifier.
QByteArray orvexArchiveRequest(quint16 deviceId);
// The query kind that a command byte names: archive when bit 3 is set, else
// write when bit 0 is set, else read.
QueryKind kindOfCmd(quint8 cmd);

// Checks a datagram typed in the raw console and completes it: with exactly
// the header and n data bytes it appends the CRC-8 and 04, with one more byte
// (taken as the CRC) it appends 04, with two more it is kept as typed. On
// failure the bytes are left alone and error holds the text for the user.
bool completeUserDatagram(QByteArray &bytes, QueryKind &kind, QString &error);

#endif
