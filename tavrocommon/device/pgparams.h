#ifndef TAVROCOMMON_PGPARAMS_H
#define TAVROCOMMON_PGPARAMS_H

#include "tavrocommon/device/dsrecords.h"
#include "tavrocommon/device/paramsgroup.h"

namespace ds {

// All parameters of one regulation loop: one record of every kind. Which of
// them mean anything for a device is decided by sync and the records' binds.
// A value: copying copies every record.
class PGParams : public ParamsGroup {
public:
    PGParams();
    PGParams(const PGParams &o) = default;
    PGParams &operator=(const PGParams &o) = default;
    ~PGParams() override = default;

    ParamsGroup *clone() const override;
    void reset(int loopKind) override;
    // A demo device exchanges with the demo store. Otherwise one query reads
    // every record that applies to the loop, or writes them (only those that
    // differ from readed when writing to the device with readed given).
    bool sync(QDevice *device, int write, int loop, const ParamsGroup *readed,
              QXmlStreamWriter *xml) override;
    void setWtt(const WeekTimeTable &t) override { m_wtt = t; }
    WeekTimeTable *wtt() override { return &m_wtt; }

    Mode m_mode;
    Adjustment m_adjustment;
    TemperatureChart m_chart;
    // The chart box's choice of the chart with return-temperature correction
    // (255) or not (0); kept with the loop, never exchanged (the device learns
    // it through m_chart.m_limitTo).
    qint16 m_returnCorrection = 0;
    Disinfection m_disinfection;
    RWBMParams m_rwbm;
    WeekTimeTable m_wtt;
    AcceptableDeviations m_deviations;
    PressureDeviations m_pressureDeviations;
    Pumps m_pumps;
    RechargeSensorStates m_rechargeSensors;
    FanControl m_fanControl;
    FanBoundaries m_fanBoundaries;
    FanHeat m_fanHeat;
    TemperatureSet m_temperatureSet;
    ElectricDrive m_drive;
    FailureResponse225 m_failureResponse225;
    FailureResponse m_failureResponse;
    Mode245 m_mode245;
};

} // namespace ds

#endif
