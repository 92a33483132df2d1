#include "tavrocommon/device/statepoint.h"

#include "tavrocommon/device/devinfo.h"

#include <cmath>

StatePoint::StatePoint()
{
    reset();
}

void StatePoint::reset()
{
    setTime(QDateTime::currentDateTime());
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

// Whole degrees, truncated toward zero. Values beyond the int range (a broken
// file or record) are written in full instead of overflowing.
QString truncatedText(double v)
{
    if (std::fabs(v) < 2147483647.0)
        return QString::number(int(v));
    return QString::number(std::trunc(v), 'f', 0);
}

} // namespace

QByteArray StatePoint::archiveLine() const
{
    const QString line =
        QStringLiteral("day=%1 h=%2 m=%3 t1=%4 t2=%5 t3=%6 t4=%7 t5=%8 t6=%9 p1=%10 p2=%11 error=%12\n")
            .arg(day)
            .arg(hour)
            .arg(minute)
            .arg(truncatedText(t[0]), truncatedText(t[1]), truncatedText(t[2]), truncatedText(t[3]),
                 truncatedText(t[4]), truncatedText(t[5]))
            .arg(QString::number(p[0], 'g', 6), QString::number(p[1], 'g', 6),
                 QStringLiteral("0x") + QString::number(failure.words[0], 16).toUpper());
    return line.toLocal8Bit();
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
