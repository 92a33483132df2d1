/*
 * Gives the registers page its rows and the texts of their columns. Each tRegister holds a copy of
 * its Modbus address entry, with the current and previous read values, and is keyed for tBaseRec
 * by the entry's key as text. The free functions turn a record or a value into column text.
 */
#include "tavroplus/pages/tregister.h"

#include "genTools/errorhandler.h"

#include <tuple>

tRegister::tRegister(const MbAddressEntry &entry, const QVariant &previous)
    : tBaseRec(entry.key().toString()), m_entry(entry), m_previous(previous)
{
}

QString tRegister::comboName() const
{
    return m_entry.description();
}

namespace {

// Tuples compare element by element, so records sort by group first, and the later fields only
// break ties.
auto orderKey(const MbAddressEntry &e)
{
    const AddressKey &k = e.key();
    return std::make_tuple(e.group(), e.reg(), k.loop(), k.paramId(), k.isDup());
}

} // namespace

bool tRegister::compare(const tBaseRec *other, const sortInfo &s) const
{
    const MbAddressEntry &o = static_cast<const tRegister *>(other)->m_entry;
    // A descending sort swaps the operands instead of negating the result, so equal keys still
    // compare false both ways.
    return s.order == Qt::DescendingOrder ? orderKey(o) < orderKey(m_entry) : orderKey(m_entry) < orderKey(o);
}

QString loopStr(const tRegister &r)
{
    switch (r.entry().key().loop()) {
    case -1: return QString();
    case 0: return QStringLiteral("1-ый");
    case 1: return QStringLiteral("2-ой");
    default: break;
    }
    GEH_ASSERT(0);
    return QStringLiteral("Ошибка");
}

QString regTypeStr(const tRegister &r)
{
    switch (r.entry().dataType()) {
    case AddressEntry::dtWord: return QStringLiteral("Слово");
    case AddressEntry::dtArray: return QStringLiteral("Массив");
    case AddressEntry::dtFlag: return QStringLiteral("Бит");
    case AddressEntry::dtReadings: return QStringLiteral("Показания");
    case AddressEntry::dtSigned: return QStringLiteral("Со знаком");
    case AddressEntry::dtByte: return QStringLiteral("Байт");
    default: break;
    }
    return QString::number(r.entry().dataType());
}

QString valueStr(const QVariant &v)
{
    if (!v.isValid())
        return QString();
    switch (v.userType()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    // Each of the listed integer types is printed in decimal through toLongLong.
    case QMetaType::UShort: return QString::number(v.toLongLong());
    case QMetaType::QVariantList: {
        QString s;
        // Elements are joined with no separator, so [1, 23] gives "123"; nested lists are handled
        // by recursion.
        for (const QVariant &x : v.toList())
            s += valueStr(x);
        return s;
    }
    default: break;
    }
    return QString::fromLatin1(v.typeName());
}
