#ifndef TAVROCOMMON_ADDRESSENTRY_H
#define TAVROCOMMON_ADDRESSENTRY_H

#include "tavrocommon/query/addresskey.h"

#include <QString>
#include <QVariant>

// Description of one device variable in the address registry: where it lives
// (register, or Orvex byte address within its memory kind), its value kind,
// limits, demo default and description. Entries are built by the parameter
// dictionaries; the registry (AddressMap) owns copies of them.
class AddressEntry {
public:
    // Value kind of a variable.
    enum DataType {
        dtWord = 0,     // one 16-bit value
        dtArray = 1,    // several words forming one value
        dtFlag = 2,     // one bit
        dtReadings = 3, // a block of monitored readings
        dtSigned = 4,   // signed value
        dtByte = 5      // unsigned one-byte value
    };

    AddressEntry() = default;
    virtual ~AddressEntry();

    virtual bool isInvalid() const { return false; }
    // Hook called by the registry with "Original" or "Duplicate"; no effect here.
    virtual void mark(const QString &text);
    // Whether the variable has a twin at a second address.
    virtual bool hasDup() const { return false; }
    // Builds the twin entry (only entries whose hasDup can be true provide it).
    virtual AddressEntry *createDup() const;
    virtual AddressEntry *clone() const = 0;

    const AddressKey &key() const { return m_key; }
    // Modbus register, or Orvex byte address within the memory kind.
    quint16 reg() const { return m_reg; }
    // Limits and demo default; invalid variants when the variable has none.
    QVariant minValue() const;
    QVariant maxValue() const;
    QVariant defaultValue() const;
    QString description() const { return m_description; }
    int dataType() const { return m_dataType; }

    // High and low byte of reg() + offset (16-bit arithmetic).
    quint8 highByte(qint16 offset = 0) const;
    quint8 lowByte(qint16 offset = 0) const;
    // "0x" and four upper-case hexadecimal digits of reg() + offset.
    QString hexText(qint16 offset = 0) const;

    // Completes the key of a freshly built dictionary row and registers
    // copies of it: a row with a second (loop-1) register is registered under
    // loop 0 with its own register and under loop 1 with the second one; a
    // row without is registered once for any loop. A row that exists only in
    // the second loop (setSecondLoopOnly) is registered under loop 1 alone.
    void registerAlias(int paramId, const QVariant &reg1, int protocol, int model);

protected:
    // Rows that name no loop-0 register: registerAlias adds no loop-0 entry.
    void setSecondLoopOnly(bool on) { m_secondLoopOnly = on; }
    // The limits and default are the write-unlock word, read when asked.
    void setUnlockWordValues(bool on) { m_unlockWordValues = on; }

    AddressKey m_key;
    quint16 m_reg = 0;
    QVariant m_min;
    QVariant m_max;
    QVariant m_default;
    QString m_description;
    int m_dataType = dtWord;

private:
    bool m_secondLoopOnly = false;
    bool m_unlockWordValues = false;
};

// The entry that every failed lookup yields: key {0, 0, -1, -1}, register 0.
class InvalidAddressEntry : public AddressEntry {
public:
    InvalidAddressEntry() = default;
    bool isInvalid() const override { return true; }
    AddressEntry *clone() const override { return new InvalidAddressEntry; }

    // The process-wide instance.
    static const InvalidAddressEntry &instance();
};

#endif
