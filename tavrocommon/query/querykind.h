#ifndef TAVROCOMMON_QUERYKIND_H
#define TAVROCOMMON_QUERYKIND_H

// What a device exchange does.
enum class QueryKind { Read = 0, Write = 1, Archive = 2 };

#endif
