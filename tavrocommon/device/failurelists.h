#ifndef TAVROCOMMON_FAILURELISTS_H
#define TAVROCOMMON_FAILURELISTS_H

#include <QString>
#include <QStringList>

class DevInfo;
class FailureCode;
class LogMetaData;
class StatePoint;

// Failure texts of a failure code for the device the header describes. Some
// drives number their flags apart in archive records (archive = true) and in
// the current state.
QStringList errorList(const FailureCode &code, const LogMetaData &header, bool archive);
// The same list as one text: every failure on a line behind a bullet.
QString errorsText(const FailureCode &code, const LogMetaData &header, bool archive);

// Controllers 110 and 210: the texts of one loop and of the temperature
// sensors.
QStringList errorsListMB_loops(const FailureCode &code, const LogMetaData &header, int loop);
QStringList errorsListMB_sensors(const FailureCode &code, const LogMetaData &header);

// Valve state of a Mirel 25 or 120 drive from the point's state code.
QString mirelStateText(const StatePoint &point, const DevInfo &info);

#endif
