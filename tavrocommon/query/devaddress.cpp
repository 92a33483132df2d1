/*
 * Formats, validates and serialises device addresses, and converts the two-word fixed-point form
 * to and from double. The stream operators write the protocol flag and then the number as a signed
 * 16-bit value, and reading casts it back, so every 16-bit number round-trips.
 */
#include "tavrocommon/query/devaddress.h"

#include "genTools/errorhandler.h"

#include <QDataStream>

#include <cmath>

QString DevAddress::toString() const
{
    if (isMb)
        return QString::number(number);
    // Example: 258 (0x0102) gives "001:002".
    return QStringLiteral("%1:%2")
        .arg(number >> 8, 3, 10, QLatin1Char('0'))
        .arg(number & 0xFF, 3, 10, QLatin1Char('0'));
}

bool DevAddress::isValid() const
{
    // Modbus 0 counts as valid here, although isRealMbAddress rejects it.
    return !isMb || number < 240 || number == UniversalMbAddress;
}

bool DevAddress::isRealMbAddress() const
{
    return isMb && number >= 1 && number <= 239;
}

QDataStream &operator<<(QDataStream &s, const DevAddress &a)
{
    return s << a.isMb << qint16(a.number);
}

QDataStream &operator>>(QDataStream &s, DevAddress &a)
{
    bool isMb = true;
    qint16 number = 0;
    s >> isMb >> number;
    a.isMb = isMb;
    a.number = quint16(number);
    return s;
}

double fixedToDouble(const QVector<quint16> &words, int decimals)
{
    if (!GEH_CHECK(words.size() >= 2))
        return 0.0;
    // Example: words {3, 0x81} with 1 decimal: 0x80 / 256 = 0.5, scaled to 5.0, rounds to 5, back
    // to 0.5; sign bit 1 gives +3.5.
    double f = double(words[1] & 0xFE) / 256.0;
    for (int i = 0; i < decimals; ++i)
        f *= 10;
    f = std::floor(f + 0.5);
    for (int i = 0; i < decimals; ++i)
        f /= 10;
    const double sign = (words[1] & 1) ? 1.0 : -1.0;
    return (f + double(qint16(words[0]))) * sign;
}

void doubleToFixed(QVector<quint16> &words, double x)
{
    if (!GEH_CHECK(words.size() >= 2))
        words.resize(2);
    // The integer word is read back as a signed 16-bit number: larger values
    // (and NaN) cannot be carried and are limited to what decodes correctly.
    double a = x > 0 ? x : -x;
    if (!(a <= 32767.0 + 254.0 / 256.0))
        a = std::isnan(a) ? 0.0 : 32767.0 + 254.0 / 256.0;
    // Example: x = -2.75 gives whole 2 and fraction floor(0.75 * 256) = 192 (0xC0); sign bit 0 is
    // left clear, so the words are {2, 0xC0}.
    const quint16 whole = quint16(std::floor(a));
    quint16 fraction = quint16(std::floor((a - whole) * 256.0)) & 0xFE;
    if (x > 0)
        fraction |= 1;
    words[0] = whole;
    words[1] = fraction;
}
