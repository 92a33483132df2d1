#ifndef TAVROCOMMON_CRC_H
#define TAVROCOMMON_CRC_H

#include <QByteArray>

// Frame checksums of both line protocols.
//
// Modbus RTU frames end with a CRC-16/MODBUS (reflected polynomial 0xA001,
// initial value 0xFFFF, no final XOR), low byte first on the wire.
// Orvex datagrams carry a CRC-8 Dallas/Maxim (reflected polynomial 0x8C,
// initial value 0, no final XOR) before their terminator.

// CRC-16 of a byte range.
quint16 crc16(const char *data, int count);
// CRC-8 of a byte range.
quint8 crc8(const char *data, int count);

// Appends the CRC-16 of all bytes of v, low byte first (FF FF for an empty array).
void crc16Append(QByteArray &v);
// True when v holds at least 2 bytes and its last two bytes are the CRC-16
// of the bytes before them, low byte first. Reports nothing.
bool crc16Check(const QByteArray &v);

// Appends the CRC-8 of all bytes of v (0 for an empty array).
void crc8Append(QByteArray &v);
// True when the byte at crcPos equals the CRC-8 of the bytes before it.
// A mismatch writes a WARNING record "real crc is xx" to the application log;
// a position outside the array is an assertion and gives false.
bool crc8Check(const QByteArray &v, int crcPos);

#endif
