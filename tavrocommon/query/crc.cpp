/*
 * Computes the two frame checksums by table lookup. Two constexpr constructors build 256-entry
 * tables at compile time, and crc16 and crc8 walk a byte range through them. The append and check
 * helpers apply these to whole frames. The CRC-16 register is held as two separate bytes, so each
 * input byte costs one index computation and two table reads.
 */
#include "tavrocommon/query/crc.h"

#include "genTools/errorhandler.h"

#include <array>

namespace {

// Byte tables of the reflected CRC-16/MODBUS, built once at compile time:
// one table for each half of the 16-bit register.
struct Crc16Tables {
    std::array<quint8, 256> hi {};
    std::array<quint8, 256> lo {};
    constexpr Crc16Tables()
    {
        // Each entry is the register after shifting the index through eight reflected steps;
        // storing it as lo and hi halves lets crc16 update each half with one read.
        for (int i = 0; i < 256; ++i) {
            quint16 c = quint16(i);
            for (int b = 0; b < 8; ++b)
                c = (c & 1) ? quint16((c >> 1) ^ 0xA001) : quint16(c >> 1);
            lo[i] = quint8(c & 0xFF);
            hi[i] = quint8(c >> 8);
        }
    }
};

struct Crc8Table {
    std::array<quint8, 256> t {};
    constexpr Crc8Table()
    {
        for (int i = 0; i < 256; ++i) {
            quint8 c = quint8(i);
            for (int b = 0; b < 8; ++b)
                c = (c & 1) ? quint8((c >> 1) ^ 0x8C) : quint8(c >> 1);
            t[i] = c;
        }
    }
};

constexpr Crc16Tables kCrc16;
constexpr Crc8Table kCrc8;

} // namespace

quint16 crc16(const char *data, int count)
{
    quint8 lo = 0xFF;
    quint8 hi = 0xFF;
    for (int i = 0; i < count; ++i) {
        // The input byte is mixed into the low half to pick the entry; the old high half moves
        // down into the new low half, and the table supplies the rest.
        const quint8 idx = lo ^ quint8(data[i]);
        lo = hi ^ kCrc16.lo[idx];
        hi = kCrc16.hi[idx];
    }
    return quint16(hi << 8 | lo);
}

quint8 crc8(const char *data, int count)
{
    quint8 c = 0;
    for (int i = 0; i < count; ++i)
        c = kCrc8.t[c ^ quint8(data[i])];
    return c;
}

void crc16Append(QByteArray &v)
{
    const quint16 c = crc16(v.constData(), v.count());
    v.append(char(c & 0xFF));
    v.append(char(c >> 8));
}

bool crc16Check(const QByteArray &v)
{
    const int n = v.count();
    if (n < 2)
        return false;
    const quint16 c = crc16(v.constData(), n - 2);
    return quint8(v.at(n - 2)) == (c & 0xFF) && quint8(v.at(n - 1)) == (c >> 8);
}

void crc8Append(QByteArray &v)
{
    v.append(char(crc8(v.constData(), v.count())));
}

bool crc8Check(const QByteArray &v, int crcPos)
{
    // A crcPos equal to the length fails the first check, because there is no byte to compare. A
    // crcPos of 0 compares the first byte with the CRC of nothing, which is 0.
    if (!GEH_CHECK(crcPos < v.count()) || !GEH_CHECK(crcPos >= 0))
        return false;
    const quint8 c = crc8(v.constData(), crcPos);
    if (c != quint8(v.at(crcPos))) {
        GEH_WARNING(QStringLiteral("real crc is %1").arg(c, 2, 16, QLatin1Char('0')), QString());
        return false;
    }
    return true;
}
