/*
 * Keeps per-bit flag states for consecutive Orvex bytes. It maps a byte address and bit to an
 * index relative to the start address, grows in whole bytes filled with holes, and packs to or
 * unpacks from the Orvex byte form. Holes mark bits that stay unknown until a read or
 * fillHolesWith supplies them.
 */
#include "tavrocommon/query/flagvector.h"

#include "genTools/errorhandler.h"
#include "tavrocommon/query/devprotocol.h"

void FlagVector::resize(int n)
{
    if (!GEH_CHECK(n >= 0))
        return;
    // Example: n = 9 gives 16. Only the added flags become holes; shrinking just drops the tail.
    const int len = (n + 7) / 8 * 8;
    const int old = m_flags.count();
    m_flags.resize(len);
    for (int i = old; i < len; ++i)
        m_flags[i] = Hole;
}

int FlagVector::position(int addr, int bitNo) const
{
    if (!GEH_CHECK(bitNo >= 0 && bitNo <= 7))
        return -1;
    // Example: start 100, addr 102, bit 3 gives 3 + 2 * 8 = 19. The arithmetic is 64-bit, so a
    // distant address cannot overflow before the range checks.
    const qint64 pos = qint64(bitNo) + (qint64(addr) - m_start) * 8;
    if (!GEH_CHECK(pos >= 0))
        return -1;
    // Byte addresses are 16-bit: a larger distance is no real position.
    if (!GEH_CHECK(pos < 0x10000 * 8))
        return -1;
    return int(pos);
}

void FlagVector::setFlag(int addr, int bitNo, int value)
{
    const int pos = position(addr, bitNo);
    if (pos < 0)
        return;
    if (pos >= m_flags.count())
        resize(pos + 1);
    m_flags[pos] = value;
}

int FlagVector::flag(int addr, int bitNo) const
{
    const int pos = position(addr, bitNo);
    if (pos < 0)
        return Hole;
    if (!GEH_CHECK(pos < m_flags.count()))
        return Hole;
    return m_flags.at(pos);
}

bool FlagVector::hasHoles() const
{
    return m_flags.contains(Hole);
}

void FlagVector::replaceHoles(int value)
{
    for (int &f : m_flags) {
        if (f == Hole)
            f = value;
    }
}

void FlagVector::fillHolesWith(const FlagVector &v)
{
    if (!GEH_CHECK(m_flags.count() == v.m_flags.count()))
        return;
    for (int i = 0; i < m_flags.count(); ++i) {
        if (m_flags.at(i) == Hole)
            m_flags[i] = v.m_flags.at(i);
    }
}

void FlagVector::applyByteArray(const QByteArray &x, int protocol)
{
    if (protocol != dev::Orvex) {
        GEH_ASSERT(0);
        return;
    }
    // All earlier flags are replaced while the start address is kept. Example: byte 0x05 gives
    // flags 1, 0, 1, 0, 0, 0, 0, 0.
    m_flags.resize(x.count() * 8);
    for (int k = 0; k < m_flags.count(); ++k)
        m_flags[k] = (quint8(x.at(k / 8)) >> (k % 8)) & 1;
}

QByteArray FlagVector::toOrvexArray() const
{
    GEH_ASSERT(m_flags.count() % 8 == 0);
    GEH_ASSERT(!hasHoles());
    QByteArray out((m_flags.count() + 7) / 8, '\0');
    for (int k = 0; k < m_flags.count(); ++k) {
        if (m_flags.at(k) == Set)
            out[k / 8] = char(quint8(out.at(k / 8)) | (1 << (k % 8)));
    }
    return out;
}

QByteArray FlagVector::toModbusArray() const
{
    GEH_ASSERT(0);
    return QByteArray();
}
