#ifndef TAVROCOMMON_FLAGVECTOR_H
#define TAVROCOMMON_FLAGVECTOR_H

#include <QByteArray>
#include <QVector>

// Bits of consecutive Orvex flag bytes. Flag k belongs to byte
// startAddress() + k / 8, bit k % 8. A flag is 0, 1 or Hole (not known yet:
// a byte between two merged flag bytes, or a bit the caller did not bind).
// The length is always a multiple of 8.
class FlagVector {
public:
    enum { Clear = 0, Set = 1, Hole = 2 };

    explicit FlagVector(int startAddress = 0) : m_start(startAddress) {}

    int startAddress() const { return m_start; }
    void setStartAddress(int a) { m_start = a; }
    const QVector<int> &flags() const { return m_flags; }
    int count() const { return m_flags.count(); }

    // Length := n rounded up to a multiple of 8; new flags are holes.
    void resize(int n);
    // Sets the flag of byte address addr, bit bitNo (0..7), growing the vector
    // when it lies beyond the end. A position before the start is an assertion
    // and changes nothing.
    void setFlag(int addr, int bitNo, int value);
    // The flag of byte address addr, bit bitNo; a position outside the vector
    // is an assertion and answers Hole.
    int flag(int addr, int bitNo) const;
    bool hasHoles() const;
    void replaceHoles(int value);
    // Every hole takes the flag of v at the same position (equal lengths).
    void fillHolesWith(const FlagVector &v);
    // Orvex only: 8 flags per byte, flag k := bit k % 8 of byte k / 8.
    void applyByteArray(const QByteArray &x, int protocol);
    // One byte per 8 flags, flag i of a group in bit i; holes pack as 0
    // (after an assertion: a write must fill its holes first).
    QByteArray toOrvexArray() const;
    // Flags have no Modbus form: assertion, empty result.
    QByteArray toModbusArray() const;

    bool operator==(const FlagVector &o) const { return m_start == o.m_start && m_flags == o.m_flags; }

private:
    // Index of (addr, bitNo), or -1 after an assertion.
    int position(int addr, int bitNo) const;

    int m_start;
    QVector<int> m_flags;
};

#endif
