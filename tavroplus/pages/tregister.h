#ifndef TAVROPLUS_PAGES_TREGISTER_H
#define TAVROPLUS_PAGES_TREGISTER_H

#include "tavrocommon/query/mbaddressentry.h"

#include "guiTools/tbaserec.h"

// One row of the registers page: a copy of the register's address entry,
// the value of the last read and the value of the read before it.
class tRegister : public tBaseRec {
public:
    explicit tRegister(const MbAddressEntry &entry, const QVariant &previous = QVariant());

    QString comboName() const override;
    // Group, then register number, loop, parameter id and the twin flag,
    // reversed for a descending sort: a strict ordering of the records of
    // one list (every key is unique), whatever the column.
    bool compare(const tBaseRec *other, const sortInfo &s) const override;

    const MbAddressEntry &entry() const { return m_entry; }
    const QVariant &value() const { return m_value; }
    const QVariant &previousValue() const { return m_previous; }
    void setValue(const QVariant &v) { m_value = v; }
    QVariant *valuePtr() { return &m_value; }

private:
    MbAddressEntry m_entry;
    QVariant m_value;
    QVariant m_previous;
};

// "1-ый" for loop 0, "2-ой" for loop 1, empty for any loop; "Ошибка" (after
// an assertion) for any other loop.
QString loopStr(const tRegister &r);
// The value kind of the register, for the column "Тип поля".
QString regTypeStr(const tRegister &r);
// An integer as decimal, a list as the decimal texts of its elements run
// together, an invalid value as nothing, anything else as its type name.
QString valueStr(const QVariant &v);

#endif
