#ifndef TAVROCOMMON_STREAMTIME_H
#define TAVROCOMMON_STREAMTIME_H

#include <QDateTime>
#include <QTimeZone>

class QDataStream;

// Date-times of the program's data files, read from their data stream form
// without handing a time zone id from the file to Qt's own reader: that
// reader opens the zone database file that the id names, taking the id as a
// path, so a file from elsewhere could have any file of the computer read,
// or a pipe opened that blocks the program for good. Here a zone is made
// only from an id that the zone database lists.
//
// The form (stream versions of Qt 5.2 and later): qint64 Julian day, quint32
// milliseconds of the day, qint8 Qt::TimeSpec, then a qint32 offset from UTC
// in seconds (Qt::OffsetFromUTC) or the zone record (Qt::TimeZone).
namespace streamtime {

// The zone record of a time of the form Qt::TimeZone, a QString id first:
// - the id of a zone of the database; taken when the database lists it;
// - "OffsetFromUtc", then the id, the qint32 offset in seconds, the name,
//   the abbreviation, the qint32 country and the comment of a zone with a
//   fixed offset: the database zone of the id when the database lists it,
//   else a zone of the stored offset under that id, as Qt reads it.
// A database id that is not listed sets the stream status to
// ReadCorruptData (the file is refused); the zone is then invalid.
void readZone(QDataStream &s, QTimeZone &zone);

// A date-time as QDataStream >> QDateTime reads it, with the zone read by
// readZone. Streams of versions before Qt 5.2 hold no zones and are read by
// QDataStream itself.
void readDateTime(QDataStream &s, QDateTime &t);

} // namespace streamtime

#endif
