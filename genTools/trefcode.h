#ifndef GENTOOLS_TREFCODE_H
#define GENTOOLS_TREFCODE_H

#include "genTools/emptyrefcodeprovider.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>

// Key of the code table: reference type and code.
struct RefKey {
    qint16 type = 0;
    qint16 code = 0;

    RefKey() = default;
    RefKey(qint16 t, qint16 c) : type(t), code(c) {}
    // Inverse of toInt(); the variant must hold an int.
    explicit RefKey(const QVariant &v);

    // Packed form that travels in a variant: (type << 16) + code, the code
    // sign-extended, so type 3 with code -1 packs to 3 * 65536 - 1.
    int toInt() const;
    QVariant toVariant() const { return QVariant(toInt()); }

    bool operator==(const RefKey &o) const { return type == o.type && code == o.code; }
    bool operator!=(const RefKey &o) const { return !(*this == o); }
    // By type, then by code.
    bool operator<(const RefKey &o) const { return type != o.type ? type < o.type : code < o.code; }
};

uint qHash(const RefKey &key, uint seed = 0);

// What the table holds for a key.
struct RefCodeEntry {
    QString name;
    qint16 order = 0; // sort key of types that do not list by name
};

// A selection of codes of one type for filtering; an inactive selection
// selects every code.
class tRefCodeSet {
public:
    tRefCodeSet() = default;
    tRefCodeSet(const QSet<qint16> &codes) : m_active(true), m_codes(codes) {}
    tRefCodeSet &operator=(const QSet<qint16> &codes);

    bool isActive() const { return m_active; }
    void setActive(bool on) { m_active = on; }
    const QSet<qint16> &codes() const { return m_codes; }

    bool contains(qint16 code) const;
    // True when inactive or when the selection is every code of the type,
    // code -1 included.
    bool isAll(qint16 type) const;

    bool operator==(const tRefCodeSet &o) const { return m_active == o.m_active && m_codes == o.m_codes; }
    bool operator!=(const tRefCodeSet &o) const { return !(*this == o); }

private:
    bool m_active = false;
    QSet<qint16> m_codes;
};

// One reference code. The type is not part of the value: every registry
// operation takes it beside the code. Code 0 and type 0 are never valid;
// code -1 is the "not set" entry that set and list operations leave out
// unless asked for it.
//
// The static members are the process-wide registry: types and codes are
// loaded lazily from the installed provider on the first lookup.
class tRefCode {
public:
    tRefCode(qint16 code = 0) : m_code(code) {}
    tRefCode &operator=(qint16 code)
    {
        m_code = code;
        return *this;
    }

    int code() const { return m_code; }
    int toInt() const { return m_code; }

    bool isOneOf(tRefCode a) const { return m_code == a.m_code; }
    bool isOneOf(tRefCode a, tRefCode b) const { return isOneOf(a) || isOneOf(b); }
    bool isOneOf(tRefCode a, tRefCode b, tRefCode c) const { return isOneOf(a, b) || isOneOf(c); }
    bool isOneOf(tRefCode a, tRefCode b, tRefCode c, tRefCode d) const { return isOneOf(a, b, c) || isOneOf(d); }

    bool operator==(const tRefCode &o) const { return m_code == o.m_code; }
    bool operator!=(const tRefCode &o) const { return m_code != o.m_code; }

    // Name of this code of the type, or empty text when the table has none.
    QString name(qint16 type, bool emptyForMinusOne = false) const;

    // ---- registry

    // Installs a provider (the registry takes ownership). The code table stays
    // as it is until the caller reloads the codes, which it does right after;
    // the types of the new provider are loaded by the next lookup.
    static void setProvider(EmptyRefCodeProvider *provider);
    static bool ensureLoaded();
    static bool reloadCodes();

    static bool isValidCode(qint16 type, qint16 code);
    static bool typeExists(qint16 type);
    static QSet<qint16> codeSet(qint16 type, bool withMinusOne = false);
    // Codes in display order: sortMode 0 by name for declared types and by
    // order value for the others, 1 always by name, anything else by order.
    static QList<tRefCode> codes(qint16 type, bool withMinusOne = false, int sortMode = 0);
    // Looks a code up by name, ignoring extra blanks; code 0 when not found.
    static tRefCode codeByName(qint16 type, const QString &name, bool insertIfMissing = false,
                               Qt::CaseSensitivity cs = Qt::CaseInsensitive);
    static bool insertCode(qint16 type, const QString &name);
    static bool modifyCode(qint16 type, qint16 code, const QString &name, bool flag);

    // Comparator of the display order over a code table.
    struct lessByName {
        qint16 type;
        const RefCodeTable *table;
        bool byName;
        lessByName(qint16 t, const RefCodeTable *tb, bool n) : type(t), table(tb), byName(n) {}
        bool operator()(const tRefCode &a, const tRefCode &b) const;
    };

    // Condition fragment on a query: " F in (1,2) and ", " F=-100 ... and "
    // for an empty selection, empty text when nothing is filtered. The field
    // name must be a constant identifier of the caller, never user text.
    static QString sqlCondition(const tRefCodeSet &selection, const char *fieldName, qint16 type);

private:
    qint32 m_code;
};

Q_DECLARE_METATYPE(tRefCode)

#endif
