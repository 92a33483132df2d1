/*
 * Derives a key's twin, orders and compares keys over all five fields, and renders them as text
 * for messages; the registry map relies on operator< and operator== agreeing on the same fields.
 */
#include "tavrocommon/query/addresskey.h"

#include "genTools/errorhandler.h"

#include <tuple>

AddressKey AddressKey::dup() const
{
    GEH_ASSERT(isSource());
    AddressKey k = *this;
    k.m_dup = true;
    return k;
}

bool AddressKey::operator<(const AddressKey &o) const
{
    // Lexicographic comparison over the tuple; false sorts before true, so a source key always
    // precedes its twin.
    return std::tie(m_paramId, m_loop, m_protocol, m_model, m_dup)
           < std::tie(o.m_paramId, o.m_loop, o.m_protocol, o.m_model, o.m_dup);
}

bool AddressKey::operator==(const AddressKey &o) const
{
    return m_protocol == o.m_protocol && m_paramId == o.m_paramId && m_loop == o.m_loop
           && m_model == o.m_model && m_dup == o.m_dup;
}

QString AddressKey::toString() const
{
    return QStringLiteral("{%1, %2, %3, %4, %5}")
        .arg(m_protocol).arg(m_paramId).arg(m_loop).arg(m_model).arg(m_dup ? 1 : 0);
}
