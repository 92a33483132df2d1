#ifndef TAVROCOMMON_ROTATIONLOG_H
#define TAVROCOMMON_ROTATIONLOG_H

#include <QString>

// A text log that keeps at most a configured number of lines. Whether it
// writes, where and how many lines it keeps are Global settings of a named
// group: <group>/enable (default false), <group>/dir (default "./logs/oper")
// and <group>/maxLineCount (default 100).
class RotationLog {
public:
    // Adds line at the end of the file and drops the oldest lines beyond the
    // limit. True when written or when the log is off; false (with a warning
    // in the application log) when the file cannot be opened.
    static bool append(const QString &group, const QString &fileName, const QString &line);
};

#endif
