#ifndef TAVROCOMMON_STATEPOINT_H
#define TAVROCOMMON_STATEPOINT_H

#include "genTools/errorhandler.h"
#include "tavrocommon/device/failurecode.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QList>
#include <QVector>

class DevInfo;
class LogMetaData;
class QDevice;

#define TEMPERATURE_MAX_COUNT 6
#define PRESSURE_MAX_COUNT 2

// One sample of a device's state. A temperature or pressure of exactly -80.0
// means "no value" everywhere (channel absent, sensor missing, not read).
class StatePoint {
public:
    static constexpr double NoValue = -80.0;

    // The temperatures t1..t6: t[i] like an array, t(i) checks the index.
    class Temperatures {
    public:
        double &operator[](int i) { return v[i]; }
        double operator[](int i) const { return v[i]; }
        double operator()(int i) const
        {
            if (!GEH_CHECK(i >= 0 && i < TEMPERATURE_MAX_COUNT))
                return NoValue;
            return v[i];
        }
        double v[TEMPERATURE_MAX_COUNT];
    };

    // A point of the current time with no values (see reset).
    StatePoint();
    // Time now; all eight values none; every other field 0.
    void reset();
    // Invalid time; day, hour and minute 0.
    void clearTime();
    void setTime(const QDateTime &t);
    // Full times when both are known, else day, hour and minute.
    bool sameTime(const StatePoint &other) const;
    // A point of the current time with t1 = a, t2 = b.
    static StatePoint fromTwoValues(double a, double b);
    static FailureCode fromBitNo(int i) { return FailureCode::fromBitNo(i); }

    // Decoders of archive records and the demo generator; defined with the
    // state logs (tavrocommon/statelog/archiverecord.cpp).
    // One five-register Modbus archive record; time stays invalid.
    static StatePoint fromMbRecord(const quint16 record[5], const DevInfo &info);
    // Failure flags of an extended archive record (the record's registers).
    static FailureCode fromMbArchive(const quint16 record[5], const DevInfo &info);
    // One text line of an Orvex archive (Tavro 10 and 20); time stays invalid.
    StatePoint(const DevInfo &info, const QByteArray &line);
    // The eight values of an Orvex line from its numbers after day, hour and
    // minute: t1..t6, p1, p2.
    static QVector<double> fromOvxArchive(const QList<int> &numbers, const DevInfo &info);
    // One demo sample at `clock`, which it advances.
    static StatePoint makeDemo(QDevice *device, bool allowJump, const LogMetaData &header,
                               const StatePoint *previous, QDateTime &clock);
    // Gives an archive point its full time from day, hour and minute, taking
    // `reference` (the next newer point or the device clock) as the newest
    // possible; asks the user when the day could lie in this month or before.
    void askArchiveTimeShift(const QDateTime &reference, bool allowLater);
    void askArchiveTimeShift2(const QDateTime &reference, int allowLater)
    {
        askArchiveTimeShift(reference, (allowLater & 0xFF) != 0);
    }

    // One line of the archive dump, in the local 8-bit encoding.
    QByteArray archiveLine() const;
    // The same line appended to `out`.
    void appendArchiveLine(QByteArray &out) const;

    quint8 day;    // 1..31; 255 = time fields invalid; 254 = empty archive record
    quint8 hour;   // 0..23
    quint8 minute; // 0..59
    QDateTime time; // invalid until known
    Temperatures t;
    double p[PRESSURE_MAX_COUNT];
    FailureCode failure;

    // Values that only a live read (or the demo generator) delivers.
    qint16 setTemperature[2];  // per loop, whole degrees
    qint16 loopOn[2];          // per loop, non-zero = on
    qint32 mainPumpHours[2];   // per loop; -1 = no valid number
    qint32 backupPumpHours[2]; // per loop; -1 = no valid number
    qint32 fanMode[2];         // per loop: 0, 1, 2, 4 or 8 (fanModeStr)
    qint16 modeSwitch;
    qint16 regulationPeriod;
    qint16 stateCode;
    qint16 actuatorPosition;   // percent of the full stroke
    qint32 actuatorOnTime;
    qint32 actuatorMovingTime;
    qint16 onBattery;          // 255 backup power in use now, 0 not
};

// Text of the loop's supply-ventilation mode.
QString fanModeStr(const StatePoint &point, int loop);
// Fills the %1 of text with " контура N" when the device's program has two
// loops, with nothing otherwise.
QString withLoopNumber(const QString &text, const DevInfo &info, int loop);
// Every text on a line of its own behind a bullet and a blank.
QString bulletList(const QStringList &texts);

#endif
