/*
 * Assembles a Modbus RTU request byte by byte from a prepared query item and seals it with the
 * CRC.
 */
#include "tavrocommon/query/mbframe.h"

#include "tavrocommon/query/mbaddressentry.h"
#include "tavrocommon/query/crc.h"
#include "tavrocommon/query/mbcmd.h"
#include "tavrocommon/query/queryitem.h"

QByteArray buildModbusRequest(const QueryItem &item, bool zeroHighByte)
{
    const MbCmd cmd(item.function);
    const MbAddressEntry entry = MbAddressEntry::get(item.key);
    // Example: reading 3 holding registers at 100 from device 17 gives 11 03 00 64 00 03, followed
    // by the CRC.
    const quint16 start = quint16(entry.reg() + item.offset);
    const int words = item.data.isValid() ? item.data.wordCount() : 0;

    QByteArray f;
    f.append(char(item.deviceAddress & 0xFF));
    f.append(char(cmd.code()));
    f.append(char(start >> 8));
    f.append(char(start & 0xFF));
    if (cmd.requestHasRegCount()) {
        f.append(char((words >> 8) & 0xFF));
        f.append(char(words & 0xFF));
    }
    if (cmd.requestHasByteCount())
        f.append(char((2 * words) & 0xFF));
    if (cmd.isWrite()) {
        const int first = f.size();
        f.append(cmd == MbCmd::WriteCoil ? item.data.toModbusCoilBytes() : item.data.toModbusBytes());
        if (zeroHighByte && (cmd == MbCmd::WriteSingle || cmd == MbCmd::WriteMultiple) && start == 80) {
            // Stepping by 2 from the start of the data visits the first byte of each word.
            for (int i = first; i < f.size(); i += 2) {
                if (quint8(f.at(i)) == 0xFF)
                    f[i] = 0;
            }
        }
    }
    crc16Append(f);
    return f;
}
