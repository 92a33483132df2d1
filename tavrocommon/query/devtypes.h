#ifndef TAVROCOMMON_DEVTYPES_H
#define TAVROCOMMON_DEVTYPES_H

#include "tavrocommon/query/devprotocol.h"
#include "tavrocommon/query/querykind.h"

namespace dev {

// Result of a query. Inside a query thread a value of this type is thrown to
// abandon the exchange; the query's thread body catches it.
enum QueryResult { NoResult = 0, Done = 1, Failed = 2, Cancelled = 3 };

} // namespace dev

#endif
