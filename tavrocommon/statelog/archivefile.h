#ifndef TAVROCOMMON_ARCHIVEFILE_H
#define TAVROCOMMON_ARCHIVEFILE_H

#include "tavrocommon/device/logmetadata.h"
#include "tavrocommon/device/statepoint.h"

#include <QDataStream>
#include <QList>

// Stream forms of the archive file (*.tarc2). Writers write the current file
// version; readers take the version from the SmartDataStream they read from
// (a plain data stream counts as the current version).
namespace archivefile {
const int CurrentVersion = 5;
}

// Identification, the two chart-type words of each loop (1/0) and the start
// time. Reading sets extendedArchive from the identification for version 5.
QDataStream &operator<<(QDataStream &s, const LogMetaData &h);
QDataStream &operator>>(QDataStream &s, LogMetaData &h);

// Time, t1..t6, p1, p2 and the three failure words. The reader starts from a
// reset point; pressures of versions 2 and older are divided by 100, and a
// pressure <= 0 or a value that is not a finite number reads as no value.
QDataStream &operator<<(QDataStream &s, const StatePoint &p);
QDataStream &operator>>(QDataStream &s, StatePoint &p);

// The point list: a qint32 count, then the records. The reader takes the
// count as unsigned and reads records until it has that many or the data ends
// after a complete record; it never allocates by the count. A cut record
// leaves the stream status at ReadPastEnd.
void writePoints(QDataStream &s, const QList<StatePoint> &points);
void readPoints(QDataStream &s, QList<StatePoint> &points);

#endif
