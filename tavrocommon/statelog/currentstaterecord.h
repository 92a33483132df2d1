#ifndef TAVROCOMMON_CURRENTSTATERECORD_H
#define TAVROCOMMON_CURRENTSTATERECORD_H

#include "tavrocommon/device/devinfo.h"
#include "tavrocommon/device/statepoint.h"

#include <QVector>

class BaseQuery;
class LogMetaData;
class QDevice;

// The value sets that read a device's present state in one query. Each keeps
// its own copy of the device's identification and the raw words the query
// delivers; bind registers what to read, apply decodes the words into the
// point. The point is passed in rather than pointed at, so that a record can
// be copied freely.
class StateValueSet {
public:
    DevInfo info;
};

// Temperatures and pressures.
class TemperatureValueSet : public StateValueSet {
public:
    // The device shows temperatures or pressures at all.
    static bool hasValues(const DevInfo &info);
    void bind(BaseQuery *q, const DevInfo &device);
    void apply(StatePoint &p, const LogMetaData &header) const;

    // The model decoders of the words in v; each expects the point's eight
    // values cleared.
    void applyCurrent10(StatePoint &p) const;
    void applyCurrent20(StatePoint &p) const;
    void applyCurrent110(StatePoint &p) const;
    void applyCurrent120(StatePoint &p) const;
    void applyCurrent210(StatePoint &p) const;
    void applyCurrent225(StatePoint &p) const;
    void applyCurrent245(StatePoint &p) const;

    QVector<quint16> v;
};

// Failure flags.
class FailureValueSet : public StateValueSet {
public:
    void bind(BaseQuery *q, const DevInfo &device);
    void apply(StatePoint &p) const;
    // Words per loop: 3 for Tavro 10 and 20, 1 for the others.
    int datasize() const;

    QVector<quint16> v[2];
};

// Set temperatures of the loops.
class SetTemperatureValueSet : public StateValueSet {
public:
    SetTemperatureValueSet();
    void bind(BaseQuery *q, const DevInfo &device, const LogMetaData &header);
    void apply(StatePoint &p) const;

    quint16 raw[2];
    QVector<quint16> fixed[2]; // Tavro 20: two-word fixed-point values
};

// Loop switches, pump hours and fan modes.
class LoopValueSet : public StateValueSet {
public:
    LoopValueSet();
    static bool hasValues(const DevInfo &info);
    void bind(BaseQuery *q, const DevInfo &device, StatePoint &p);
    void apply(StatePoint &p) const;

    // The decimal number spelt by the words, one digit each, most significant
    // first; 0 when empty, -1 when a word is not a digit.
    static qint32 pumpHours(const QVector<quint16> &digits);
    // Fan-mode code (0, 1, 2, 4 or 8) of the raw mode word.
    static qint32 fanModeCode(const DevInfo &info, quint16 raw);

    QVector<quint16> mainPump[2];   // parameter 104
    QVector<quint16> backupPump[2]; // parameter 105
    quint16 fanRaw[2];              // parameter 99
};

// Regulator words of the drives; read straight into the point.
class RegulatorValueSet : public StateValueSet {
public:
    RegulatorValueSet() : scratch(0) {}
    void bind(BaseQuery *q, const DevInfo &device, StatePoint &p);

    quint16 scratch;
    QVector<quint16> holes;
};

// Drive position and times.
class DriveValueSet : public StateValueSet {
public:
    // Words per time counter.
    static const int TimeWords = 5;

    void bind(BaseQuery *q, const DevInfo &device, StatePoint &p);
    void apply(StatePoint &p) const;

    // The decimal number spelt by the words, each taken as a signed digit.
    static qint32 digitsValue(const QVector<quint16> &digits);

    QVector<quint16> onTime;     // parameter 182
    QVector<quint16> movingTime; // parameter 183
};

// Backup power in use.
class BatteryValueSet : public StateValueSet {
public:
    void bind(BaseQuery *q, const DevInfo &device, StatePoint &p);
    void apply(StatePoint &p) const;
};

// Reads a device's present state in one query and decodes it model by model.
// The point is never reset between reads: a field that a read does not
// deliver keeps the value of the previous read.
class CurrentStateRecord {
public:
    CurrentStateRecord() = default;

    // False when the query fails; nothing is decoded then.
    bool readCurrent(QDevice *device, const LogMetaData &header);
    // Registers every value set's parameters with the open query.
    void bindAll(BaseQuery *q, const DevInfo &device, const LogMetaData &header);
    // Decodes what the query delivered (after setting the point's time).
    void applyAll(const LogMetaData &header);

    StatePoint point;
    TemperatureValueSet temperatures;
    FailureValueSet failures;
    SetTemperatureValueSet setTemperatures;
    LoopValueSet loops;
    RegulatorValueSet regulator;
    DriveValueSet drive;
    BatteryValueSet battery;
};

#endif
