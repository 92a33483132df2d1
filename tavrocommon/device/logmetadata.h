#ifndef TAVROCOMMON_LOGMETADATA_H
#define TAVROCOMMON_LOGMETADATA_H

#include "tavrocommon/device/devinfo.h"

#include <QDateTime>
#include <QString>

class QDevice;

// The header of a state log: the device the points come from, the device
// clock time of the last reading and two words per regulation loop that say
// how the heating loops regulate. It tells which temperature channels the
// device has, what they are called and which one each loop regulates.
class LogMetaData {
public:
    LogMetaData();

    // An invalid or null time stores the current date and time.
    void setStartTime(const QDateTime &t);
    bool sameHeader(const LogMetaData &other) const;
    bool operator==(const LogMetaData &other) const { return sameHeader(other); }
    bool operator!=(const LogMetaData &other) const { return !sameHeader(other); }

    // Copies the device's identification and reads the chart-type words
    // (chartTypes); false when the words could not be read. Defined with the
    // state logs (tavrocommon/statelog/chartwords.cpp).
    bool initFromDevice(QDevice *device);
    // Reads the two words of each heating loop: from the demo data of a demo
    // device, in one query from a real one; false when the query fails.
    bool chartTypes(QDevice *device);

    bool isTemperatureEnabled(int i) const;
    bool isPressureEnabled(int i) const;
    bool isMirelPosEnabled(int i) const;
    // Temperature channel (0..5) regulated by the loop, or -1.
    int controlledTemperatureIndex(int loop) const;

    // "P1", "P2".
    QString pressureName(int i) const;
    // Sensor name of temperature channel i by model and program.
    QString __temperatureName(int i) const;
    // The name shown everywhere: the sensor name without the loop digit for a
    // one-loop program, and "Тп" for a supply sensor in the mode Тп=Тз.
    QString loopTemperatureName(int i) const;

    DevInfo devInfo;
    // Device clock time of the last reading.
    QDateTime startTime;
    // Per loop, loop parameter 8: the heating chart regulates the return
    // temperature when non-zero.
    qint16 returnTempChart[2];
    // Per loop, loop parameter 173: the loop runs in the mode Тп=Тз when
    // non-zero (its sensor Тс is then shown as Тп).
    qint16 supplyEqualsSetMode[2];
    // The device keeps the extended archive; never stored in files.
    bool extendedArchive;
};

#endif
