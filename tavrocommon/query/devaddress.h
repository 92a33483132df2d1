#ifndef TAVROCOMMON_DEVADDRESS_H
#define TAVROCOMMON_DEVADDRESS_H

#include <QString>
#include <QVector>

class QDataStream;

// Network address of a device on its line: a Modbus device number, or the
// two-byte identifier of an Orvex device (high byte * 256 + low byte).
class DevAddress {
public:
    // A new device starts with the Modbus number 255, which is not valid.
    DevAddress(bool mb = true, quint16 n = 255) : isMb(mb), number(n) {}

    // Modbus: the number ("17"); Orvex: "hhh:lll", both bytes in three digits.
    QString toString() const;
    // Orvex identifiers are always valid; Modbus numbers below 240 and the
    // universal address 253 are.
    bool isValid() const;
    // A Modbus number from 1 to 239.
    bool isRealMbAddress() const;

    bool operator==(const DevAddress &o) const { return isMb == o.isMb && number == o.number; }
    bool operator!=(const DevAddress &o) const { return !(*this == o); }

    static const quint16 UniversalMbAddress = 253;

    bool isMb;
    quint16 number;
};

QDataStream &operator<<(QDataStream &s, const DevAddress &a);
QDataStream &operator>>(QDataStream &s, DevAddress &a);

// Two-word fixed-point values: word 0 is the integer part of the absolute
// value, word 1 the fraction in 1/256 steps (bits 1-7) with the sign in bit 0
// (1 = positive, 0 = negative or zero).

// Decodes words 0 and 1, the fraction rounded to `decimals` places.
double fixedToDouble(const QVector<quint16> &words, int decimals);
// Encodes x into words 0 and 1 of the caller's vector.
void doubleToFixed(QVector<quint16> &words, double x);

#endif
