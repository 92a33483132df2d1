/*
 * Base list record plus identifier helpers that agree on one rule: an identifier is null when it
 * is invalid, the long long 0 or the empty text. isNull, idEquals and qHash all follow it, so
 * IdKey puts every null form under one hash key. Fabricated identifiers are texts made of a fixed
 * prefix and a process-wide counter, and isFabricated recognises them by that prefix. sortInfo
 * chooses between a record's own virtual compare and the base rule.
 */
#include "guiTools/tbaserec.h"

#include "genTools/errorhandler.h"

#include <QHash>

namespace {

const char kFabricatedPrefix[] = "#FABRICATED_ID#";
qint64 g_fabricatedCounter = 0;

// Variant ordering of identifiers: numbers numerically, texts by code units.
bool idLess(const QVariant &a, const QVariant &b)
{
    bool okA = false;
    bool okB = false;
    const qlonglong na = a.toLongLong(&okA);
    const qlonglong nb = b.toLongLong(&okB);
    // Two long longs 5 and 10 compare numerically, 5 before 10; a text "10" converts but is a
    // String, so it compares as text and sorts before "9".
    if (okA && okB && a.type() != QVariant::String && b.type() != QVariant::String)
        return na < nb;
    return a.toString() < b.toString();
}

} // namespace

// ------------------------------------------------------------------ sortInfo

bool sortInfo::operator()(const tBaseRec *a, const tBaseRec *b) const
{
    // The qualified call skips any override, so a non-Default type always gets the base rule.
    if (type != Default)
        return a->tBaseRec::compare(b, *this);
    return a->compare(b, *this);
}

// ------------------------------------------------------------------ tBaseRec

tBaseRec::~tBaseRec() = default;

QColor tBaseRec::foreColor(int) const { return QColor(); }
QColor tBaseRec::backColor(int) const { return QColor(); }

QString tBaseRec::comboName() const
{
    return QStringLiteral("comboName() is need to be reimplemented in derived class");
}

bool tBaseRec::compare(const tBaseRec *other, const sortInfo &s) const
{
    if (s.type == sortInfo::Default)
        return idLess(id(), other->id());
    GEH_ASSERT(s.type == sortInfo::Base);
    return comboName() < other->comboName();
}

bool tBaseRec::isFabricated() const
{
    // Width 0 means no padding, and a null identifier yields "null", which never carries the
    // prefix.
    return idToString(id(), 0).startsWith(QLatin1String(kFabricatedPrefix));
}

bool tBaseRec::isNull(const QVariant &id)
{
    switch (int(id.type())) {
    case QVariant::LongLong: return id.toLongLong() == 0;
    case QVariant::String: return id.toString().isEmpty();
    case QVariant::Invalid: return true;
    // Any other type, an int for example, warns and counts as null, so identifiers are expected in
    // the form normalizeId returns.
    default:
        GEH_WARNING(QStringLiteral("id.typeName()=") + QString::fromLatin1(id.typeName()), QString());
        GEH_ASSERT(0);
        return true;
    }
}

tBaseRecFilter::~tBaseRecFilter() = default;

// --------------------------------------------------------------- identifiers

QVariant normalizeId(const QVariant &id)
{
    QVariant v = id;
    // A numeric text such as "42" becomes the long long 42; "abc" fails here and stays text.
    if (v.convert(QVariant::LongLong))
        return v;
    v = id;
    if (v.convert(QVariant::String))
        return v;
    return QVariant();
}

QString idToString(const QVariant &id, int width)
{
    if (tBaseRec::isNull(id))
        return QStringLiteral("null");
    QString text = id.toString();
    // Identifier 7 with width 3 gives "007"; a text longer than the width is left whole.
    while (text.size() < width)
        text.prepend(QLatin1Char('0'));
    return text;
}

QVariant fabricatedId()
{
    return QString::fromLatin1(kFabricatedPrefix) + QString::number(++g_fabricatedCounter);
}

void clearRecList(tBaseRecList &list)
{
    for (tBaseRec *rec : list)
        delete rec;
    list.clear();
}

bool idEquals(const QVariant &a, const QVariant &b)
{
    const bool nullA = tBaseRec::isNull(a);
    const bool nullB = tBaseRec::isNull(b);
    // Both null counts as equal even across types, for instance 0 against the empty text.
    if (nullA || nullB)
        return nullA && nullB;
    return a == b;
}

uint qHash(const QVariant &id, uint seed)
{
    // Every null form hashes to the seed alone, matching idEquals.
    if (tBaseRec::isNull(id))
        return seed;
    if (id.type() == QVariant::LongLong)
        return ::qHash(qint64(id.toLongLong()), seed);
    return ::qHash(id.toString(), seed);
}
