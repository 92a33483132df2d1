#ifndef TAVROCOMMON_DSRECORDS_H
#define TAVROCOMMON_DSRECORDS_H

#include <QTime>
#include <QVector>
#include <QtGlobal>

class BaseQuery;
class DevInfo;

// The value records from which the parameters of one regulation loop are
// assembled. Each field mirrors one 16-bit device variable (the parameter id
// is given beside it). Flags hold 0 (off) or 255 (on) as the devices store
// them; any nonzero value counts as on, and equality compares flags as truth
// values.
//
// bind(query, loop) registers the fields that exist on the query's device
// (model, firmware, loop kind, read or write) with the query, inside a block
// named after the record's group. The device-wide records take no loop.
//
// The device pages name some fields differently; they map as follows:
//   DevInfo::hasLoopParams          = DevInfo::hasPumpsGroup
//   DevInfo::hasPumps(i)            = DevInfo::hasPumpRunSensor(i)
//   DevInfo::hasReturnTempLimit(i)  = DevInfo::hasReturnLimitTgMin(i)
//   chart x / y / z                 = TemperatureChart::m_tn / m_tc / m_to
//   chart m_correction              = TemperatureChart::m_limitTo
//   chart m_returnChart             = TemperatureChart::m_chartType
//   chart m_fixedSupply             = TemperatureChart::m_tpTzMode
//   chart m_supplyTemp              = TemperatureChart::m_tz
//   chart m_correctionPeriod (5..180 min) = TemperatureChart::m_tpTzPeriod (id 175)
//   chart m_correctionTime          = TemperatureChart::m_correctionPeriod (id 136)
//   chart m_x2 / m_y2               = m_returnTn1, m_returnTn2 / m_returnTo1, m_returnTo2
//   PGParams::m_returnCorrection    : a plain field of ds::PGParams, never exchanged
namespace ds {

inline bool flagOn(qint16 f) { return f != 0; }
inline bool sameFlag(qint16 a, qint16 b) { return flagOn(a) == flagOn(b); }

// Operating mode of a loop and the switching of a heating loop (group "mode").
class Mode {
public:
    Mode() { reset(); }
    void reset();
    // 0 off, 1 on, 2 on by condition, 3 summer, 4 central station.
    int type() const;
    void setType(int mode);
    void bind(BaseQuery &q, int loop);
    bool operator==(const Mode &o) const;
    bool operator!=(const Mode &o) const { return !(*this == o); }

    qint16 m_on = 0;                  // 3
    qint16 m_byCondition = 0;         // 5
    qint16 m_summer = 0;              // 7
    qint16 m_central = 0;             // 6
    qint16 m_tnOffByCondition = 0;    // 54
    qint16 m_tnOnByCondition = 0;     // 53
    qint16 m_hoursOffByCondition = 0; // 56
    qint16 m_hoursOnByCondition = 0;  // 55
    qint16 m_tnOffCentral = 0;        // 58
    qint16 m_tnOnCentral = 0;         // 57
};

// Regulation tuning (group "adjustment"). The proportional factor travels
// as the word m_kp (x 100) or, on a Tavro 10 with firmware 1, as the
// two-word fixed-point m_kpFixed; bind clears the form not in use.
class Adjustment {
public:
    Adjustment();
    void reset();
    double value() const;
    void setValue(double x);
    void dump() const;
    void bind(BaseQuery &q, int loop);
    bool operator==(const Adjustment &o) const;
    bool operator!=(const Adjustment &o) const { return !(*this == o); }

    qint16 m_manual = 0;          // 4
    qint16 m_period = 0;          // 20
    qint16 m_kd = 0;              // 22
    qint16 m_kp = 0;              // 21 (word form)
    QVector<quint16> m_kpFixed;   // 21 (fixed-point form), two words
};

// The outdoor-temperature chart of a heating loop, the return-water chart
// of a Tavro 10, the Tp=Tz mode and the three-point ventilation chart
// (group "temperatureChart").
class TemperatureChart {
public:
    TemperatureChart();
    TemperatureChart(const TemperatureChart &o) = default;
    TemperatureChart &operator=(const TemperatureChart &o) = default;
    ~TemperatureChart() = default;

    void reset(int loopKind);
    // 5 Tp=Tz (m_tpTzMode set or m_limitTo 240), 4 correction by To,
    // 3 chart To=f(Tn), 2 chart Tc=f(Tn).
    int mode() const;
    qint16 x(int i) const;
    qint16 y(int i) const;
    qint16 z(int i) const;
    void setX(int i, qint16 v);
    void setY(int i, qint16 v);
    void setZ(int i, qint16 v);
    // False, after reporting the error, when the model-10 coefficients
    // cannot be computed (two points with one outdoor temperature): then
    // nothing is bound and the exchange must not run.
    bool bind(BaseQuery &q, int loop);
    bool operator==(const TemperatureChart &o) const;
    bool operator!=(const TemperatureChart &o) const { return !(*this == o); }

    qint16 m_limitTo = 0;           // 65
    qint16 m_chartType = 0;         // 8
    qint16 m_tpTzMode = 0;          // 173
    qint16 m_pointCount = 0;        // 36
    qint16 m_tn[8] = {};            // 37, 39 ... 51; ventilation 71, 73, 75
    qint16 m_tc[8] = {};            // 38, 40 ... 52; ventilation 72, 74, 76
    qint16 m_to[8] = {};            // 28 ... 35
    qint16 m_returnTn1 = 0;         // 137
    qint16 m_returnTn2 = 0;         // 138
    qint16 m_returnTo1 = 0;         // 139
    qint16 m_returnTo2 = 0;         // 140
    qint16 m_correctionPeriod = 0;  // 136
    qint16 m_tpTzPeriod = 0;        // 175
    qint16 m_tz = 0;                // 174
    QVector<quint16> m_coefA;       // 141, 142, 147
    QVector<quint16> m_coefB;       // 143, 144, 148
    QVector<quint16> m_returnCoefA; // 145
    QVector<quint16> m_returnCoefB; // 146
};

// Weekly schedule of a loop or of the relays (group "weekTimeTable").
// Entry day * 2 + point (day 0-6, point 0-1): bits 0-1 what applies from
// then on (0 nothing, 1 m_value1, 2 m_value2), bit 2 half past, bits 3-7 hour.
class WeekTimeTable {
public:
    WeekTimeTable();
    void reset(int loopKind);
    int value(int day, int i) const;
    QTime time(int day, int i) const;
    void setValue(int day, int i, int x);
    void setTime(int day, int i, const QTime &t);
    void dump() const;
    // Loop table (26, 27, 25) or, with relay, the relay table (132, 133, 131).
    void bind(BaseQuery &q, int loop, bool relay = false);
    // Writes both tables to the debug output first.
    bool operator==(const WeekTimeTable &o) const;
    bool operator!=(const WeekTimeTable &o) const { return !(*this == o); }

    qint16 m_value1 = 0;      // 26 / 132
    qint16 m_value2 = 0;      // 27 / 133
    QVector<quint16> m_data;  // 25 / 131, 14 entries

private:
    bool validIndex(int day, int i) const;
};

// Thermal disinfection of a hot-water loop (group "disinfection").
class Disinfection {
public:
    void reset() { *this = Disinfection(); }
    void bind(BaseQuery &q, int loop);
    bool operator==(const Disinfection &o) const;
    bool operator!=(const Disinfection &o) const { return !(*this == o); }

    qint16 m_on = 0;           // 59
    qint16 m_startHour = 0;    // 60
    qint16 m_startMinute = 0;  // 61
    qint16 m_endHour = 0;      // 62
    qint16 m_endMinute = 0;    // 63
    qint16 m_temperature = 60; // 64
};

// Limitation by the return-water temperature (group "rwbm").
class RWBMParams {
public:
    void reset() { *this = RWBMParams(); }
    void bind(BaseQuery &q, int loop);
    // Whether the device exchanges Tg min (67) for the loop.
    static bool exchangesMinTg(const DevInfo &info, int loop);
    bool operator==(const RWBMParams &o) const;
    bool operator!=(const RWBMParams &o) const { return !(*this == o); }

    qint16 m_limitTo = 0;     // 65
    qint16 m_returnTemp = 99; // 66
    qint16 m_minTg = 99;      // 67
};

// Alarm limits of the regulated temperature (group "acceptableDeviations").
class AcceptableDeviations {
public:
    void reset() { *this = AcceptableDeviations(); }
    void bind(BaseQuery &q, int loop);
    bool operator==(const AcceptableDeviations &o) const;
    bool operator!=(const AcceptableDeviations &o) const { return !(*this == o); }

    qint16 m_overshoot = 99;  // 24
    qint16 m_undershoot = 99; // 23
};

// Alarm limits of the regulated pressure, MPa x 100, device-wide
// (group "acceptableDeviations" as well).
class PressureDeviations {
public:
    void reset() { *this = PressureDeviations(); }
    void bind(BaseQuery &q);
    bool operator==(const PressureDeviations &o) const;
    bool operator!=(const PressureDeviations &o) const { return !(*this == o); }

    qint16 m_undershoot = 200; // 211
    qint16 m_overshoot = 200;  // 210
};

// Circulation pumps of a loop (group "pumps").
class Pumps {
public:
    void reset() { *this = Pumps(); }
    void bind(BaseQuery &q, int loop);
    bool operator==(const Pumps &o) const;
    bool operator!=(const Pumps &o) const { return !(*this == o); }

    qint16 m_mainPump = 255;           // 11
    qint16 m_backupPump = 255;         // 12
    qint16 m_equalWear = 0;            // 13
    qint16 m_protectionSensor = 255;   // 16
    qint16 m_protectionSensorOpen = 0; // 17
    qint16 m_runSensor = 255;          // 14
    qint16 m_runSensorOpen = 0;        // 15
    qint16 m_t1 = 20;                  // 18
    qint16 m_t2 = 20;                  // 19
};

// Pressure switches of a make-up loop (group "rechargeSensorStates").
class RechargeSensorStates {
public:
    void reset() { *this = RechargeSensorStates(); }
    void bind(BaseQuery &q, int loop);
    bool operator==(const RechargeSensorStates &o) const;
    bool operator!=(const RechargeSensorStates &o) const { return !(*this == o); }

    qint16 m_pminOpens = 0; // 10
    qint16 m_pmaxOpens = 0; // 9
};

// Ventilation start and season (group "fanControl").
class FanControl {
public:
    void reset() { *this = FanControl(); }
    void bind(BaseQuery &q, int loop);
    bool operator==(const FanControl &o) const;
    bool operator!=(const FanControl &o) const { return !(*this == o); }

    qint16 m_autoStart = 0;    // 68
    qint16 m_summer = 0;       // 69
    qint16 m_manualSeason = 0; // 70
};

// Ventilation temperature limits (group "fanBoundaries").
class FanBoundaries {
public:
    void reset() { *this = FanBoundaries(); }
    void bind(BaseQuery &q, int loop);
    bool operator==(const FanBoundaries &o) const;
    bool operator!=(const FanBoundaries &o) const { return !(*this == o); }

    qint16 m_frostSupplyAir = 8;     // 83
    qint16 m_frostHeater = 8;        // 84
    qint16 m_winterTn = 10;          // 81
    qint16 m_summerTn = 14;          // 82
    qint16 m_supplyAirSetpoint = 18; // 77
};

// Warm-up times before the fan starts, minutes x 10 (group "fanHeat").
class FanHeat {
public:
    void reset() { *this = FanHeat(); }
    void bind(BaseQuery &q, int loop);
    bool operator==(const FanHeat &o) const;
    bool operator!=(const FanHeat &o) const { return !(*this == o); }

    qint16 m_heaterWarmup = 30; // 78
    qint16 m_louvreWarmup = 0;  // 79
};

// Set temperature of a Mirel 120, device-wide (group "temperatureSet").
class TemperatureSet {
public:
    void reset() { *this = TemperatureSet(); }
    void bind(BaseQuery &q);
    bool operator==(const TemperatureSet &o) const;
    bool operator!=(const TemperatureSet &o) const { return !(*this == o); }

    qint16 m_byNetwork = 0; // 169
    qint16 m_setpoint = 50; // 170
};

// Valve drive settings, device-wide (group "electricDrive").
class ElectricDrive {
public:
    void reset() { *this = ElectricDrive(); }
    void bind(BaseQuery &q);
    bool operator==(const ElectricDrive &o) const;
    bool operator!=(const ElectricDrive &o) const { return !(*this == o); }

    qint16 m_strokeMin = 0;   // 190
    qint16 m_strokeMax = 100; // 191
    qint16 m_speed = 3;       // 192
    qint16 m_signalType = 2;  // 193
};

// Reaction of a Mirel 225 to supply failures, device-wide
// (group "failureResponse225").
class FailureResponse225 {
public:
    // The reaction "Control" (255), not allowed on a battery failure.
    static const int Control = 255;

    FailureResponse225() = default;
    // m_onBatteryFailure is 255 for the battery reaction 0, else 0.
    FailureResponse225(int onBatteryFail, int onMainsFail, int position);
    void reset() { *this = FailureResponse225(); }
    void bind(BaseQuery &q);
    bool operator==(const FailureResponse225 &o) const;
    bool operator!=(const FailureResponse225 &o) const { return !(*this == o); }

    qint16 m_onBatteryFailure = 255; // 200
    qint16 m_onMainsFailure = 0;     // 202
    qint16 m_failurePosition = 0;    // 201
};

// Reaction of a Mirel 235 or 245, device-wide (group "failureResponse").
class FailureResponse {
public:
    void reset() { *this = FailureResponse(); }
    void bind(BaseQuery &q);
    bool operator==(const FailureResponse &o) const;
    bool operator!=(const FailureResponse &o) const { return !(*this == o); }

    qint16 m_onSensorFailure = 255; // 203
    qint16 m_onMainsFailure = 0;    // 202
};

// Pressure regulation of a Mirel 245, device-wide (group "mode245").
class Mode245 {
public:
    // The set point to 0.1 MPa in the current scale; m_scale stays.
    void reset();
    void bind(BaseQuery &q);
    bool operator==(const Mode245 &o) const;
    bool operator!=(const Mode245 &o) const { return !(*this == o); }

    qint16 m_sensorCount = 1;       // 214
    qint16 m_regulation = 0;        // 215
    qint16 m_pressureSetpoint = 10; // 212 (x 100) or 213 (x 1000)
    qint32 m_scale = 100;           // not exchanged: set by bind from the firmware
};

} // namespace ds

#endif
