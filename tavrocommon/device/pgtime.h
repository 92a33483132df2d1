#ifndef TAVROCOMMON_PGTIME_H
#define TAVROCOMMON_PGTIME_H

#include "tavrocommon/device/propertygroup.h"

#include <QDateTime>
#include <QElapsedTimer>

// The clock of a device: seven words (seconds, minutes, hours, day of the
// week with 1 = Sunday, day, month, year within the century) read and written
// in one query. After a read the elapsed timer follows the device's time
// without reading again: its current time is deviceTime + timer.elapsed().
class PGTime : public PropertyGroup {
public:
    enum Direction { Read = 0, Write = 1 };

    PGTime() = default;
    bool read(QDevice *device) override { return sync(device, Read); }

    // One query in the direction; true when it succeeded. A failed read
    // changes nothing.
    bool sync(QDevice *device, int direction);
    // Writes the time; on success it becomes the device time.
    bool setDeviceTime(QDevice *device, const QDateTime &time);

    // The device's day of the week minus that of its date (1..7 from
    // Sunday); 0 when they agree. Set by a successful read.
    int weekdayDeviation = 0;
    // The time read from (or last written to) the device; null before the
    // first read and when the device holds an impossible time of day, invalid
    // for an impossible date.
    QDateTime deviceTime;
    // What the next write sends.
    QDateTime timeToWrite;
    // Started when deviceTime was taken.
    QElapsedTimer elapsed;

    // The seven words of a date and time, as written.
    static void toWords(const QDateTime &t, quint16 words[7]);
    // The date and time of seven words read, and the weekday deviation.
    static QDateTime fromWords(const quint16 words[7], int *deviation);
};

#endif
