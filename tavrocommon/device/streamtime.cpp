#include "tavrocommon/device/streamtime.h"

#include <QDataStream>
#include <QList>
#include <QLocale>
#include <QSet>
#include <QString>

namespace {

// The zone database lists the id (looked up in a copy of the list taken on
// first use).
bool isListedZoneId(const QByteArray &id)
{
    // Qt reads the database's index once but builds and sorts the list of
    // some hundred ids on every call.
    static const QSet<QByteArray> listed = [] {
        const QList<QByteArray> ids = QTimeZone::availableTimeZoneIds();
        return QSet<QByteArray>(ids.begin(), ids.end());
    }();
    return listed.contains(id);
}

} // namespace

namespace streamtime {

void readZone(QDataStream &s, QTimeZone &zone)
{
    zone = QTimeZone();
    QString id;
    s >> id;
    if (s.status() != QDataStream::Ok)
        return;
    if (id == QLatin1String("OffsetFromUtc")) {
        qint32 offset = 0, country = 0;
        QString name, abbreviation, comment;
        s >> id >> offset >> name >> abbreviation >> country >> comment;
        if (s.status() != QDataStream::Ok)
            return;
        const QByteArray fixedId = id.toUtf8();
        if (isListedZoneId(fixedId))
            zone = QTimeZone(fixedId);
        if (!zone.isValid()) {
            // The country only describes the zone.
            if (country < int(QLocale::AnyCountry) || country > int(QLocale::LastCountry))
                country = QLocale::AnyCountry;
            zone = QTimeZone(fixedId, offset, name, abbreviation, QLocale::Country(country), comment);
        }
        return;
    }
    const QByteArray databaseId = id.toUtf8();
    if (isListedZoneId(databaseId))
        zone = QTimeZone(databaseId);
    else
        s.setStatus(QDataStream::ReadCorruptData);
}

void readDateTime(QDataStream &s, QDateTime &t)
{
    if (s.version() < QDataStream::Qt_5_2) {
        s >> t;
        return;
    }
    QDate date;
    QTime time;
    qint8 spec = 0;
    s >> date >> time >> spec;
    switch (spec) {
    case Qt::UTC:
        t = QDateTime(date, time, Qt::UTC);
        break;
    case Qt::OffsetFromUTC: {
        qint32 offset = 0;
        s >> offset;
        t = QDateTime(date, time, Qt::OffsetFromUTC, offset);
        break;
    }
    case Qt::TimeZone: {
        QTimeZone zone;
        readZone(s, zone);
        t = QDateTime(date, time, zone);
        break;
    }
    default: // local time, and forms unknown to QDataStream too
        t = QDateTime(date, time, Qt::LocalTime);
        break;
    }
}

} // namespace streamtime
