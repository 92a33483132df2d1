#ifndef GENTOOLS_EMPTYREFCODEPROVIDER_H
#define GENTOOLS_EMPTYREFCODEPROVIDER_H

#include <QHash>
#include <QSet>
#include <QString>

struct RefKey;
struct RefCodeEntry;

typedef QHash<RefKey, RefCodeEntry> RefCodeTable;
typedef QSet<qint16> RefTypeSet;

// Source of the reference codes. The registry owns one provider and hands it
// its own tables; a provider that stores new or changed codes need not touch
// the table, because the registry reloads it after every success. This base
// knows no codes: it declares no types and supports nothing else.
class EmptyRefCodeProvider {
public:
    virtual ~EmptyRefCodeProvider();

    // Replace the whole table with every code of every type.
    virtual bool loadCodes(RefCodeTable &table);
    // Replace the set with the declared types (their codes list by name).
    virtual bool loadTypes(RefTypeSet &types);
    // Create a code of the type with the name; the provider picks the number.
    virtual bool insertCode(RefCodeTable &table, qint16 type, const QString &name);
    // Rename an existing code; the flag means what the provider says it means.
    virtual bool modifyCode(RefCodeTable &table, qint16 type, qint16 code, const QString &name, bool flag);
};

#endif
