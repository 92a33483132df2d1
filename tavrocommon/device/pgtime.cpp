/*
 * Converts between QDateTime and the device's seven clock words, and exchanges those words in one
 * query bound to consecutive parameter ids. A read sets deviceTime, restarts elapsed and records
 * the weekday deviation. setDeviceTime writes timeToWrite, then adopts the written time without
 * reading back.
 */
#include "tavrocommon/device/pgtime.h"

#include "tavrocommon/query/basequery.h"
#include "tavrocommon/query/devquery.h"

namespace {

// Parameter ids of the clock words, in their order.
const int FirstClockId = 87;
const int ClockWordCount = 7;

// Qt's day of the week (1 Monday .. 7 Sunday) counted 1 Sunday .. 7 Saturday.
int deviceWeekday(const QDate &d)
{
    // Example: Sunday (7) gives 7 % 7 + 1 = 1, and Monday (1) gives 2.
    return d.dayOfWeek() % 7 + 1;
}

} // namespace

void PGTime::toWords(const QDateTime &t, quint16 words[7])
{
    words[0] = quint16(t.time().second());
    words[1] = quint16(t.time().minute());
    words[2] = quint16(t.time().hour());
    words[3] = quint16(deviceWeekday(t.date()));
    words[4] = quint16(t.date().day());
    words[5] = quint16(t.date().month());
    words[6] = quint16(t.date().year() % 100);
}

QDateTime PGTime::fromWords(const quint16 words[7], int *deviation)
{
    // Words are taken as signed, and the year is 2000 plus the two-digit word.
    const int second = qint16(words[0]);
    const int minute = qint16(words[1]);
    const int hour = qint16(words[2]);
    const int weekday = qint16(words[3]);
    const QDate date(2000 + qint16(words[6]), qint16(words[5]), qint16(words[4]));
    QDateTime t(date, QTime(hour, minute, second, 0), Qt::LocalTime);
    if (deviation)
        *deviation = weekday - deviceWeekday(t.date());
    // An impossible time of day yields a null result, though the deviation has already been
    // written.
    if (!QTime::isValid(hour, minute, second))
        t = QDateTime();
    return t;
}

bool PGTime::sync(QDevice *device, int direction)
{
    // Zeroed so that a read binds defined words.
    quint16 words[ClockWordCount] = {0, 0, 0, 0, 0, 0, 0};
    if (direction == Write)
        toWords(timeToWrite, words);
    DevQuery q(device, direction == Write ? QueryKind::Write : QueryKind::Read, QStringLiteral("Дата и время"));
    if (!q.query())
        return false;
    for (int i = 0; i < ClockWordCount; ++i)
        q->bind(0, FirstClockId + i, -1, -1, false, &words[i]);
    if (!q.exec(true))
        return false;
    if (direction == Read) {
        // The timer starts only after the exchange, so deviceTime plus elapsed tracks the device
        // clock from the moment of the reply.
        elapsed.start();
        int deviation = 0;
        deviceTime = fromWords(words, &deviation);
        weekdayDeviation = deviation;
    }
    return true;
}

bool PGTime::setDeviceTime(QDevice *device, const QDateTime &time)
{
    timeToWrite = time;
    // On failure, deviceTime and the timer stay as they were.
    if (!sync(device, Write))
        return false;
    elapsed.start();
    deviceTime = time;
    return true;
}
