/*
 * Builds and checks Orvex datagrams. appendHeader writes the eight header bytes, and appendTrailer
 * writes the CRC-8 over everything so far followed by the terminator. datagram,
 * orvexArchiveRequest and completeUserDatagram combine these for item requests, for the archive
 * and for console input.
 */
#include "tavrocommon/query/ovxdatagram.h"

#include "genTools/errorhandler.h"
#include "tavrocommon/query/crc.h"
#include "tavrocommon/query/ovxaddressentry.h"
#include "tavrocommon/query/queryitem.h"

namespace {

const int HeaderSize = 8;

void appendHeader(QByteArray &v, quint8 cmd, quint16 deviceId, quint8 address, quint8 length)
{
    v.append(char(0x16));
    v.append(char(0x16));
    v.append(char(0x16));
    v.append(char(cmd));
    v.append(char(deviceId >> 8));
    v.append(char(deviceId & 0xFF));
    v.append(char(address));
    v.append(char(length));
}

void appendTrailer(QByteArray &v)
{
    crc8Append(v);
    v.append(ovx::Terminator);
}

} // namespace

quint8 cmdCode(const QueryItem &item)
{
    int code;
    switch (item.kind) {
    case QueryKind::Write:
        code = 0xC1;
        break;
    case QueryKind::Archive:
        code = 0xC8;
        break;
    default:
        code = 0xC0;
        break;
    }
    // For example, a write to memory kind 2 gives C1 + 10 = D1, and a read of memory kind 1 gives
    // C0 + 02 = C2.
    switch (OvxAddressEntry::get(item.key).memKind()) {
    case OvxAddressEntry::Nvl:
        break;
    case OvxAddressEntry::Mcs:
        code += 0x02;
        break;
    case OvxAddressEntry::SNvl:
        code += 0x10;
        break;
    case OvxAddressEntry::Emcs:
        code += 0x12;
        break;
    default:
        GEH_ASSERT(0);
        break;
    }
    return quint8(code & 0xFF);
}

QByteArray datagram(const QueryItem &item)
{
    QByteArray x;
    // For example, a three-byte read at address 40 is 8 header bytes, 3 zero bytes, the CRC and
    // 04, which is 13 bytes in all.
    if (item.kind == QueryKind::Read)
        x = QByteArray(item.data.byteCount(), '\0');
    else
        x = item.data.toOrvexBytes();
    GEH_ASSERT(x.count() <= ovx::MaxDatagramDataSize);

    QByteArray v;
    v.reserve(HeaderSize + x.size() + 2);
    appendHeader(v, cmdCode(item), item.deviceAddress, quint8(item.startAddress() & 0xFF), quint8(x.size() & 0xFF));
    v.append(x);
    appendTrailer(v);
    return v;
}

QByteArray orvexArchiveRequest(quint16 deviceId)
{
    QByteArray v;
    appendHeader(v, 0xC8, deviceId, 0x2F, 1);
    // 8 header bytes, one data byte and two trailer bytes give the 11 bytes of
    // ovx::ArchiveRequestSize.
    v.append(char(0x08));
    appendTrailer(v);
    return v;
}

QueryKind kindOfCmd(quint8 cmd)
{
    // D3, a write to memory kind 3, has bit 3 clear and bit 0 set, so it reads as a write; D8 and
    // DA have bit 3 set and read as archive.
    if (cmd & 0x08)
        return QueryKind::Archive;
    if (cmd & 0x01)
        return QueryKind::Write;
    return QueryKind::Read;
}

bool completeUserDatagram(QByteArray &bytes, QueryKind &kind, QString &error)
{
    static const QString shortText = QString::fromUtf8("Неверный формат запроса: не хватает данных");
    // The header must be complete before its command and length bytes are read.
    if (bytes.size() < HeaderSize) {
        error = shortText;
        return false;
    }
    kind = kindOfCmd(quint8(bytes.at(3)));
    const int length = quint8(bytes.at(7));
    if (length > ovx::MaxDatagramDataSize) {
        error = QString::fromUtf8("Недопустимое значение в поле \"Количество байт\"");
        return false;
    }
    const int typed = bytes.size();
    if (typed < length + HeaderSize) {
        error = shortText;
        return false;
    }
    // With n = 2: 10 bytes get the CRC and 04, 11 bytes get 04, 12 bytes are kept as typed, and 13
    // or more are refused.
    if (typed == length + HeaderSize) {
        appendTrailer(bytes);
    } else if (typed == length + HeaderSize + 1) {
        bytes.append(ovx::Terminator);
    } else if (typed > length + HeaderSize + 2) {
        error = QString::fromUtf8("Длина запроса не соответствует значению поля \"Количество байт\"");
        return false;
    }
    return true;
}
