/*
 * Implements the provider that knows no codes: loadTypes empties the set and succeeds, while
 * loading, inserting or modifying codes reports an assertion and returns false.
 */
#include "genTools/emptyrefcodeprovider.h"

#include "genTools/errorhandler.h"
#include "genTools/trefcode.h"

EmptyRefCodeProvider::~EmptyRefCodeProvider() = default;

bool EmptyRefCodeProvider::loadCodes(RefCodeTable &)
{
    GEH_ASSERT(0);
    return false;
}

bool EmptyRefCodeProvider::loadTypes(RefTypeSet &types)
{
    types.clear();
    return true;
}

bool EmptyRefCodeProvider::insertCode(RefCodeTable &, qint16, const QString &)
{
    GEH_ASSERT(0);
    return false;
}

bool EmptyRefCodeProvider::modifyCode(RefCodeTable &, qint16, qint16, const QString &, bool)
{
    GEH_ASSERT(0);
    return false;
}
