/*
 * Builds, formats, stores and streams the four framing codes. load and save use the same four
 * keys. The stream operators write and read the fields in one fixed order, so the two must stay in
 * step.
 */
#include "tavrocommon/link/serialsettings.h"

#include <QDataStream>
#include <QSettings>

SerialSettings::SerialSettings(qint32 r, qint32 d, qint32 p, qint32 s) : rate(r), dataBits(d), parity(p), stopBits(s)
{
}

SerialSettings SerialSettings::defaults()
{
    return SerialSettings(9600, 8, 0, 0);
}

SerialSettings SerialSettings::withRate(qint32 r)
{
    return SerialSettings(r, 8, 0, 2);
}

QString SerialSettings::text() const
{
    if (!isValid())
        return QStringLiteral("#Invalid Settings#");
    static const char *const parities[] = {"n", "odd", "even", "mark", "space"};
    static const char *const stops[] = {"1", "1.5", "2"};
    const QString p = (parity >= 0 && parity <= 4) ? QLatin1String(parities[parity]) : QStringLiteral("unknown");
    const QString s = (stopBits >= 0 && stopBits <= 2) ? QLatin1String(stops[stopBits]) : QStringLiteral("??");
    // The order is rate, parity, data bits, stop bits; for example, (9600, 8, 0, 0) gives
    // 9600;n;8;1.
    return QStringLiteral("%1;%2;%3;%4").arg(rate).arg(p).arg(dataBits).arg(s);
}

bool SerialSettings::load(QSettings &settings)
{
    // Missing keys fall back to the values of defaults(). A stored value that is not a number
    // reads as 0. load answers true in every case.
    rate = settings.value(QStringLiteral("Local/Rate"), 9600).toInt();
    dataBits = settings.value(QStringLiteral("Local/Databits"), 8).toInt();
    parity = settings.value(QStringLiteral("Local/Parity"), 0).toInt();
    stopBits = settings.value(QStringLiteral("Local/StopBits"), 0).toInt();
    return true;
}

bool SerialSettings::save(QSettings &settings) const
{
    settings.setValue(QStringLiteral("Local/Rate"), rate);
    settings.setValue(QStringLiteral("Local/Databits"), dataBits);
    settings.setValue(QStringLiteral("Local/Parity"), parity);
    settings.setValue(QStringLiteral("Local/StopBits"), stopBits);
    return true;
}

QDataStream &operator<<(QDataStream &s, const SerialSettings &v)
{
    return s << v.rate << v.dataBits << v.parity << v.stopBits;
}

QDataStream &operator>>(QDataStream &s, SerialSettings &v)
{
    return s >> v.rate >> v.dataBits >> v.parity >> v.stopBits;
}
