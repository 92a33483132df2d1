#ifndef GUITOOLS_TBASEREC_H
#define GUITOOLS_TBASEREC_H

#include <QColor>
#include <QString>
#include <QVariant>
#include <QVector>

class tBaseRec;

// How a list is sorted: the column and order of the view and who decides.
struct sortInfo {
    enum Type {
        Default = 0, // the record's own compare()
        Base = 1     // the base rule: by combo name, always ascending
    };

    int column = -1;
    Qt::SortOrder order = Qt::AscendingOrder;
    int type = Default;

    sortInfo() = default;
    sortInfo(int c, Qt::SortOrder o, int t = Default) : column(c), order(o), type(t) {}

    // Sorting predicate: true when a sorts before b.
    bool operator()(const tBaseRec *a, const tBaseRec *b) const;
};

// One row of a list window. The identifier is a long long, a text or the
// invalid variant; 0 and the empty text count as null too.
class tBaseRec {
public:
    tBaseRec() = default;
    explicit tBaseRec(const QVariant &id) : m_id(id) {}
    virtual ~tBaseRec();

    virtual QVariant id() const { return m_id; }
    // Tells this row apart from every other row of its list.
    virtual QVariant uniqueId() const { return id(); }
    virtual bool isValid() const { return !isNull(id()); }
    // Cell colours; an invalid colour means the default.
    virtual QColor foreColor(int column) const;
    virtual QColor backColor(int column) const;
    // Name in combo boxes and in name sorting.
    virtual QString comboName() const;
    // True when this record sorts before the other. The base rule: by id for
    // sortInfo::Default, by combo name for sortInfo::Base; it ignores the
    // column and the order.
    virtual bool compare(const tBaseRec *other, const sortInfo &s) const;

    bool isFabricated() const;

    static bool isNull(const QVariant &id);

protected:
    QVariant m_id;
};

typedef QVector<tBaseRec *> tBaseRecList;

// Makes the records of a list window. The records belong to whoever holds
// the list.
class tBaseRecFilter {
public:
    virtual ~tBaseRecFilter();
    virtual bool getList(tBaseRecList &list) = 0;
};

// The identifier as a long long when it converts, else as text, else invalid.
QVariant normalizeId(const QVariant &id);
// Text of the identifier, zero-padded on the left to the width; "null" for a
// null identifier.
QString idToString(const QVariant &id, int width = 0);
// A new text identifier, unique within the process (GUI thread only).
QVariant fabricatedId();
// Deletes every record and empties the list.
void clearRecList(tBaseRecList &list);

// Identifier equality: all null identifiers are equal, a null one equals no
// other, non-null ones compare as variants.
bool idEquals(const QVariant &a, const QVariant &b);
// Identifier hash: null identifiers hash to the seed.
uint qHash(const QVariant &id, uint seed = 0);

// Identifier as the key of a hash table: every null identifier is one key.
struct IdKey {
    QVariant id;
    IdKey(const QVariant &v = QVariant()) : id(v) {}
    bool operator==(const IdKey &o) const { return idEquals(id, o.id); }
    bool operator!=(const IdKey &o) const { return !idEquals(id, o.id); }
};
inline uint qHash(const IdKey &key, uint seed = 0) { return qHash(key.id, seed); }

#endif
