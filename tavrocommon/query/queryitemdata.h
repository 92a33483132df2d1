#ifndef TAVROCOMMON_QUERYITEMDATA_H
#define TAVROCOMMON_QUERYITEMDATA_H

#include "tavrocommon/query/flagvector.h"

#include <QByteArray>
#include <QExplicitlySharedDataPointer>
#include <QVariant>
#include <QVector>

class BindItem;

// Shared handle on a caller's variable bound to a query: one 16-bit word, a
// vector of words, or (inside the queries) a flag vector. Copies share the
// target. A caller's variable is never owned and must outlive the query; the
// data built by merging own their targets.
//
// Byte forms on the wire:
// - Modbus: each word high byte first.
// - Orvex: one byte per word (the low byte); flags 8 per byte, first flag in
//   bit 0. A byte read from an Orvex device is sign-extended to its word.
// - Modbus bit variables: read-only bits (function 4) arrive as one register
//   per bit, non-zero meaning set; coils arrive bit-packed (function 1, first
//   bit in bit 0 of the first byte, applyModbusBits) and are written one at a
//   time with function 5 as FF 00 (set) or 00 00 (clear) (toModbusCoilBytes).
class QueryItemData {
public:
    enum Type { Invalid = 0, Word = 1, Vector = 2, Flags = 3 };

    QueryItemData();
    ~QueryItemData();
    QueryItemData(const QueryItemData &);
    QueryItemData &operator=(const QueryItemData &);

    // Each gives the handle new data of that type (the previous is released).
    void setWord(quint16 *p, bool owned = false);
    void setVector(QVector<quint16> *p, bool owned = false);
    void setFlags(FlagVector *p, bool owned = false);
    // A variant that receives the result as well: a word as an int (the
    // signed 16-bit value), a vector as a list of such ints.
    void setVariableForApply(QVariant *var);

    bool isValid() const { return d; }
    Type type() const;
    quint16 *pw() const;
    QVector<quint16> *pv() const;
    FlagVector *pf() const;

    // 1 for a word, the vector's length for a vector.
    int numberOfPoints() const;
    // Number of words of a word or vector (Modbus register count).
    int wordCount() const;
    // Number of Orvex bytes: flags / 8 for flags, else numberOfPoints().
    int byteCount() const;

    QByteArray toModbusBytes() const;
    // Value of a function-5 coil write: FF 00 when the word is non-zero, else 00 00.
    QByteArray toModbusCoilBytes() const;
    QByteArray toOrvexBytes() const;

    // Stores the data bytes of an answer (protocol dev::Orvex or dev::Modbus).
    // An answer whose length does not fit the target is an assertion and
    // leaves the target unchanged (false).
    bool applyResults(const QByteArray &x, int protocol);
    // Stores bit-packed Modbus bits (function 1): word i := bit i % 8 of byte
    // i / 8. The answer must hold (words + 7) / 8 bytes.
    bool applyModbusBits(const QByteArray &x);
    // Stores a demo value.
    void applyResultsFromVar(const QVariant &x);
    // Fills this flag vector's holes from another one.
    void fillHolesWith(const QueryItemData &q);

    // Appends the value of a bound item to this (merged) data; empty data
    // first become an owned vector, or owned flags for an Orvex flag.
    void merge(const BindItem &v);
    // Moves the part of this data that belongs to v (its end) into v's target.
    void separateTo(const BindItem &v);

private:
    struct Private;
    QExplicitlySharedDataPointer<Private> d;
};

#endif
