/*
 * Keeps one process-wide registry of reference types and codes behind a read-write lock, filled
 * from the installed provider by the first lookup. Each lookup calls ensureLoaded and then reads
 * under the read lock. Inserts, edits and reloads take the write lock, let the provider change the
 * table and reload it, which also empties the cache of per-type code sets. RefKey packs a type and
 * a code into one int for variants.
 */
#include "genTools/trefcode.h"

#include "genTools/errorhandler.h"
#include "genTools/recursiverwlock.h"

#include <QDateTime>
#include <QHash>
#include <QPair>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace {

// One console trace line: time, thread and text.
void traceLine(const QString &text)
{
    const QString line = QDateTime::currentDateTime().toString(QStringLiteral("dd/MM hh:mm:ss:zzz "))
                         + geh::threadText() + QLatin1Char(' ') + text + QLatin1Char('\n');
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

typedef QPair<qint16, bool> CacheKey; // type, with code -1

struct Registry {
    RecursiveRwLock lock;
    // The registry owns the provider: a default one until setProvider replaces it, deleted with
    // the registry at exit.
    EmptyRefCodeProvider *provider = new EmptyRefCodeProvider;
    // Read first without the lock by every lookup, so it is atomic.
    std::atomic<bool> loaded{false};
    RefTypeSet types;
    RefCodeTable codes;
    QHash<CacheKey, QSet<qint16>> typeCache;

    ~Registry() { delete provider; }
};

Registry &registry()
{
    static Registry r;
    return r;
}

// Built before main(), as the registry's users may expect.
const bool g_registryBuilt = (registry(), true);

} // namespace

// ------------------------------------------------------------------ RefKey

RefKey::RefKey(const QVariant &v)
{
    GEH_ASSERT(v.type() == QVariant::Int);
    const int packed = v.toInt();
    // The low 16 bits are the code with its sign restored; for 196607 (type 3, code -1) that half
    // is 0xFFFF, read as -1, and (196607 + 1) / 65536 gives type 3.
    code = qint16(quint16(quint32(packed) & 0xFFFFu));
    type = qint16((qint64(packed) - code) / 65536);
}

int RefKey::toInt() const
{
    return int(quint32(qint32(type)) << 16) + int(code);
}

uint qHash(const RefKey &key, uint seed)
{
    return (uint(quint32(qint32(key.type)) << 16) + uint(qint32(key.code))) ^ seed;
}

// ------------------------------------------------------------- tRefCodeSet

tRefCodeSet &tRefCodeSet::operator=(const QSet<qint16> &codes)
{
    // Assigning a set activates the selection, even an empty one, which then selects no code.
    m_active = true;
    m_codes = codes;
    return *this;
}

bool tRefCodeSet::contains(qint16 code) const
{
    return !m_active || m_codes.contains(code);
}

bool tRefCodeSet::isAll(qint16 type) const
{
    // Compared with the codes of the type including -1, so a selection without -1 is not all when
    // the table has code -1 for the type.
    return !m_active || m_codes == tRefCode::codeSet(type, true);
}

// ----------------------------------------------------------------- registry

void tRefCode::setProvider(EmptyRefCodeProvider *provider)
{
    if (!provider) {
        GEH_ASSERT(provider);
        return;
    }
    Registry &r = registry();
    RwWriteLocker lock(r.lock);
    if (r.provider != provider) {
        delete r.provider;
        // The types come from the provider too: ask the new one on the next
        // lookup instead of keeping the declarations of the old one.
        r.loaded.store(false);
    }
    r.provider = provider;
}

bool tRefCode::ensureLoaded()
{
    Registry &r = registry();
    if (r.loaded.load())
        return true;
    RwWriteLocker lock(r.lock);
    // Checked again under the write lock, so only one thread loads while the others wait and then
    // return.
    if (r.loaded.load())
        return true;
    // On failure nothing is marked loaded, and the next lookup tries again.
    if (!r.provider->loadTypes(r.types))
        return false;
    // reloadCodes takes the write lock again while it is held here; whatever loading the codes
    // returns, the registry is then marked loaded.
    reloadCodes();
    r.loaded.store(true);
    return true;
}

bool tRefCode::reloadCodes()
{
    Registry &r = registry();
    RwWriteLocker lock(r.lock);
    r.typeCache.clear();
    return r.provider->loadCodes(r.codes);
}

QString tRefCode::name(qint16 type, bool emptyForMinusOne) const
{
    ensureLoaded();
    if (emptyForMinusOne && m_code == -1)
        return QString();
    Registry &r = registry();
    RwReadLocker lock(r.lock);
    const auto it = r.codes.constFind(RefKey(type, qint16(m_code)));
    return it == r.codes.constEnd() ? QString() : it->name;
}

bool tRefCode::isValidCode(qint16 type, qint16 code)
{
    ensureLoaded();
    if (type == 0 || code == 0)
        return false;
    Registry &r = registry();
    RwReadLocker lock(r.lock);
    return r.codes.contains(RefKey(type, code));
}

bool tRefCode::typeExists(qint16 type)
{
    ensureLoaded();
    Registry &r = registry();
    RwReadLocker lock(r.lock);
    return r.types.contains(type);
}

QSet<qint16> tRefCode::codeSet(qint16 type, bool withMinusOne)
{
    ensureLoaded();
    Registry &r = registry();
    const CacheKey key(type, withMinusOne);
    QSet<qint16> set;
    {
        // A cached set is returned as it is; otherwise the set is built under the read lock, which
        // is released before the write lock caches it, so two threads may both build it and the
        // later insert replaces an equal set.
        RwReadLocker lock(r.lock);
        const auto cached = r.typeCache.constFind(key);
        if (cached != r.typeCache.constEnd())
            return *cached;
        for (auto it = r.codes.constBegin(); it != r.codes.constEnd(); ++it) {
            if (it.key().type == type && (withMinusOne || it.key().code != -1))
                set.insert(it.key().code);
        }
    }
    RwWriteLocker lock(r.lock);
    r.typeCache.insert(key, set);
    return set;
}

QList<tRefCode> tRefCode::codes(qint16 type, bool withMinusOne, int sortMode)
{
    ensureLoaded();
    bool byName = false;
    if (sortMode == 1)
        byName = true;
    else if (sortMode == 0)
        byName = typeExists(type);

    const QSet<qint16> set = codeSet(type, withMinusOne);
    QList<tRefCode> list;
    list.reserve(set.size());
    for (qint16 c : set)
        list.append(tRefCode(c));

    Registry &r = registry();
    RwReadLocker lock(r.lock);
    // The read lock stays held for the whole sort, as the comparator reads the table.
    std::sort(list.begin(), list.end(), lessByName(type, &r.codes, byName));
    return list;
}

bool tRefCode::lessByName::operator()(const tRefCode &a, const tRefCode &b) const
{
    // A code missing from the table compares as an entry with an empty name and order 0.
    const RefCodeEntry ea = table->value(RefKey(type, qint16(a.code())));
    const RefCodeEntry eb = table->value(RefKey(type, qint16(b.code())));
    // Upper-cased names make the order case-insensitive; the comparison is by code unit, not by
    // locale.
    if (byName)
        return ea.name.toUpper() < eb.name.toUpper();
    return ea.order < eb.order;
}

tRefCode tRefCode::codeByName(qint16 type, const QString &name, bool insertIfMissing, Qt::CaseSensitivity cs)
{
    // simplified trims the ends and folds inner runs of blanks into one space: "  A   B " is
    // looked up as "A B".
    const QString wanted = name.simplified();
    const QSet<qint16> set = codeSet(type, true);
    for (qint16 c : set) {
        // name(type, true) is empty for -1, so an empty name finds code -1 when the type has it;
        // set order is unspecified, so with two codes of one name either may come back.
        if (QString::compare(wanted, tRefCode(c).name(type, true), cs) == 0)
            return tRefCode(c);
    }
    // The retry passes false, so a failed second lookup ends without inserting again; an empty
    // name is never inserted.
    if (insertIfMissing && !wanted.isEmpty() && insertCode(type, wanted))
        return codeByName(type, wanted, false, cs);
    traceLine(QString::fromUtf8("Не удаётся найти \"%1\" наименование в refCodes (type=%2)").arg(name).arg(type));
    return tRefCode(0);
}

bool tRefCode::insertCode(qint16 type, const QString &name)
{
    Registry &r = registry();
    RwWriteLocker lock(r.lock);
    if (!r.provider->insertCode(r.codes, type, name))
        return false;
    return reloadCodes();
}

bool tRefCode::modifyCode(qint16 type, qint16 code, const QString &name, bool flag)
{
    Registry &r = registry();
    RwWriteLocker lock(r.lock);
    if (!r.provider->modifyCode(r.codes, type, code, name, flag))
        return false;
    return reloadCodes();
}

QString tRefCode::sqlCondition(const tRefCodeSet &selection, const char *fieldName, qint16 type)
{
    if (!selection.isActive() || (type != 0 && selection.isAll(type)))
        return QString();

    // The field goes into the query text as it is: accept only a plain
    // (optionally qualified) column name, never anything that could carry
    // further query text.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)?$"));
    const QString field = QString::fromLatin1(fieldName ? fieldName : "");
    if (!identifier.match(field).hasMatch()) {
        GEH_ASSERT(!"sqlCondition: field name is not a column name");
        return QStringLiteral(" 1=0 /* false statement */ and ");
    }

    QStringList list;
    for (qint16 c : selection.codes())
        list.append(QString::number(c));
    // An active but empty selection selects no code, so it gets a fragment marked false instead of
    // an empty in-list.
    if (list.isEmpty())
        return QStringLiteral(" %1=-100 /* false statement */ and ").arg(field);
    // For codes {2, 5} and field t.kind the result is " t.kind in (2,5) and ", the codes in the
    // set's unspecified order.
    return QStringLiteral(" %1 in (%2) and ").arg(field, list.join(QLatin1Char(',')));
}
