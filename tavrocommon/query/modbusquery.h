#ifndef TAVROCOMMON_MODBUSQUERY_H
#define TAVROCOMMON_MODBUSQUERY_H

#include "tavrocommon/query/basequery.h"

#include <QList>

class AddressKey;
class BindItem;
class QVariant;

// The query of a device that speaks Modbus RTU. The caller binds its
// variables by key; the query thread sorts them by register, applies the
// firmware rules, merges neighbours into as few requests as the per-request
// limit allows and sends them, writing the unlock word before every attempt
// of every write (a Mirel 25 needs none). A read hands the answer back into
// the bound variables. A demo device answers reads with the dictionary
// defaults and takes every write.
class ModbusQuery : public BaseQuery {
public:
    ModbusQuery(QDevice *device, QueryKind kind, const QString &title);
    ~ModbusQuery() override;

    using BaseQuery::bind;
    void bind(int protocol, int paramId, int loop, int model, bool dup, quint16 *word,
              qint16 offset = 0) override;
    void bind(int protocol, int paramId, int loop, int model, bool dup, QVector<quint16> *words,
              int count = -1, qint16 offset = 0) override;
    void repairKeys() override;
    void readArchive() override;
    void processItems() override;
    void clearItems() override;
    bool unlockWrite() override;

    // Binds a register variable of a read whose result is delivered as one
    // variant holding the whole value.
    void bindVar(const AddressKey &key, QVariant *var);
    // True for a register that a Tavro 210 with firmware 1 must not be
    // written: the entry's register plus the offset of the word.
    bool isUntouchable(const AddressKey &key, int offset = 0) const;
    // Registers per request: 24 for reads, 21 for writes, 7 for writes over
    // a dial-up modem line.
    int maxItemSize() const;
    bool sendItem(BindItem &item);

    int itemCount() const { return m_items.size(); }

private:
    void applyWriteOrder();

    QList<BindItem *> m_items;
};

#endif
