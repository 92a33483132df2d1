#ifndef TAVROCOMMON_COMMTRACE_H
#define TAVROCOMMON_COMMTRACE_H

#include <QString>

// One console trace line of the communication code: time, thread and text,
// written to standard output in one call.
void commTrace(const QString &text);

#endif
