#ifndef TAVROCOMMON_MBFRAME_H
#define TAVROCOMMON_MBFRAME_H

#include <QByteArray>

class QueryItem;

// The Modbus RTU request frame of one request: device address, function,
// start register (entry register + offset), the register count and byte
// count where the function carries them, the data words of a write, and the
// CRC-16 low byte first.
// zeroHighByte: the device is a Tavro 210 with firmware 1, which takes a
// 0xFF high byte of a word written at register 80 as 0x00; such bytes are
// sent as 0x00.
QByteArray buildModbusRequest(const QueryItem &item, bool zeroHighByte);

#endif
