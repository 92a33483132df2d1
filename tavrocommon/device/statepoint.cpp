#include "tavrocommon/device/statepoint.h"

#include "tavrocommon/device/devinfo.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace {

// The current local time. QDateTime::currentDateTime() looks the time zone
// up (and at the zone file) on every call, and points are reset by the
// hundred thousand (a queue of blank points, a file reader): the result is
// kept for the millisecond it stands for, while the zone setting is the same.
QDateTime localNow()
{
    thread_local qint64 lastMs = std::numeric_limits<qint64>::min();
    thread_local std::string lastZone;
    thread_local QDateTime last;
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    const char *zone = std::getenv("TZ");
    if (ms != lastMs || lastZone != (zone ? zone : "")) {
        last = QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
        lastMs = ms;
        lastZone = zone ? zone : "";
    }
    return last;
}

} // namespace

StatePoint::StatePoint()
{
    reset();
}

void StatePoint::reset()
{
    setTime(localNow());
    for (int i = 0; i < TEMPERATURE_MAX_COUNT; ++i)
        t[i] = NoValue;
    for (int i = 0; i < PRESSURE_MAX_COUNT; ++i)
        p[i] = NoValue;
    failure = FailureCode();
    for (int i = 0; i < 2; ++i) {
        setTemperature[i] = 0;
        loopOn[i] = 0;
        mainPumpHours[i] = 0;
        backupPumpHours[i] = 0;
        fanMode[i] = 0;
    }
    modeSwitch = 0;
    regulationPeriod = 0;
    stateCode = 0;
    actuatorPosition = 0;
    actuatorOnTime = 0;
    actuatorMovingTime = 0;
    onBattery = 0;
}

void StatePoint::clearTime()
{
    time = QDateTime();
    day = hour = minute = 0;
}

void StatePoint::setTime(const QDateTime &dt)
{
    time = dt;
    day = quint8(dt.date().day());
    hour = quint8(dt.time().hour());
    minute = quint8(dt.time().minute());
}

bool StatePoint::sameTime(const StatePoint &o) const
{
    if (time.isValid() && o.time.isValid())
        return time == o.time;
    return day == o.day && hour == o.hour && minute == o.minute;
}

StatePoint StatePoint::fromTwoValues(double a, double b)
{
    StatePoint point;
    point.t[0] = a;
    point.t[1] = b;
    return point;
}

namespace {

char *putUnsigned(char *at, unsigned long long u)
{
    char digits[24];
    int n = 0;
    do {
        digits[n++] = char('0' + u % 10);
        u /= 10;
    } while (u);
    while (n)
        *at++ = digits[--n];
    return at;
}

char *putInt(char *at, long long v)
{
    if (v >= 0)
        return putUnsigned(at, (unsigned long long)v);
    *at++ = '-';
    return putUnsigned(at, 0ULL - (unsigned long long)v);
}

char *putText(char *at, const char *text)
{
    while (*text)
        *at++ = *text++;
    return at;
}

// Six significant digits (at most 13 characters). Archives repeat their
// pressures from point to point: the texts of the last values are kept.
char *putGeneral(char *at, double v)
{
    if (v == StatePoint::NoValue)
        return putText(at, "-80");
    thread_local quint64 lastBits[2] = {~0ULL, ~0ULL};
    thread_local QByteArray lastText[2];
    thread_local int next = 0;
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    int i = 0;
    while (i < 2 && lastBits[i] != bits)
        ++i;
    if (i == 2) {
        i = next;
        next = 1 - next;
        lastBits[i] = bits;
        lastText[i] = QString::number(v, 'g', 6).toLatin1();
    }
    return putText(at, lastText[i].constData());
}

} // namespace

// Put together a character at a time: the dump of a long archive has
// hundreds of thousands of lines. Every character is ASCII, the same in any
// local 8-bit encoding.
void StatePoint::appendArchiveLine(QByteArray &out) const
{
    char line[256];
    char *at = line;
    at = putText(at, "day=");
    at = putUnsigned(at, day);
    at = putText(at, " h=");
    at = putUnsigned(at, hour);
    at = putText(at, " m=");
    at = putUnsigned(at, minute);
    for (int i = 0; i < TEMPERATURE_MAX_COUNT; ++i) {
        *at++ = ' ';
        *at++ = 't';
        *at++ = char('1' + i);
        *at++ = '=';
        // Whole degrees, truncated toward zero. Values beyond the int range
        // (a broken file or record) are written in full, not overflowing.
        if (std::fabs(t[i]) < 2147483647.0) {
            at = putInt(at, int(t[i]));
        } else {
            out.append(line, int(at - line));
            out += QByteArray::number(std::trunc(t[i]), 'f', 0);
            at = line;
        }
    }
    at = putText(at, " p1=");
    at = putGeneral(at, p[0]);
    at = putText(at, " p2=");
    at = putGeneral(at, p[1]);
    at = putText(at, " error=0x");
    static const char hex[] = "0123456789ABCDEF";
    const quint16 word = failure.words[0];
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
        const int digit = (word >> shift) & 0xF;
        if (digit || started || shift == 0) {
            *at++ = hex[digit];
            started = true;
        }
    }
    *at++ = '\n';
    out.append(line, int(at - line));
}

QByteArray StatePoint::archiveLine() const
{
    QByteArray line;
    appendArchiveLine(line);
    return line;
}

QString fanModeStr(const StatePoint &point, int loop)
{
    if (!GEH_CHECK(loop >= 0 && loop < 2))
        return QStringLiteral("?");
    switch (point.fanMode[loop]) {
    case 0: return QStringLiteral("-");
    case 1: return QStringLiteral("Дежурный");
    case 2: return QStringLiteral("Прогрев");
    case 4: return QStringLiteral("Регулирование");
    case 8: return QStringLiteral("Регулирование по Tо"); // Latin T
    default:
        GEH_ASSERT(0);
        return QStringLiteral("?");
    }
}

QString withLoopNumber(const QString &text, const DevInfo &info, int loop)
{
    if (info.loops().circuitCount() == 2)
        return text.arg(QStringLiteral(" контура ") + QString::number(loop + 1));
    return text.arg(QString());
}

QString bulletList(const QStringList &texts)
{
    if (texts.isEmpty())
        return QString();
    const QString bullet = QString(QChar(0x2022)) + QLatin1Char(' ');
    return bullet + texts.join(QLatin1Char('\n') + bullet);
}
