/*
 * Gives the loop records their defaults, their view as user-level choices and their comparisons,
 * while bind decides which fields travel. Mode and TemperatureChart fold several flag words into
 * one mode number, Adjustment keeps the proportional factor in two forms and reads whichever is
 * filled, and WeekTimeTable packs a time and a choice into each schedule word. Comparisons treat
 * flags by truth value, and for charts and the factor they compare the derived mode or value
 * rather than raw words. The chart and week-table accessors report bad indexes and return neutral
 * values.
 */
#include "tavrocommon/device/dsrecords.h"

#include "genTools/errorhandler.h"
#include "genTools/traces.h"
#include "tavrocommon/device/programinfo.h"
#include "tavrocommon/query/devaddress.h"

#include <QStringList>

#include <cmath>

namespace ds {

// ---------------------------------------------------------------- Mode

void Mode::reset()
{
    // m_on 255 with every other flag 0 makes type() report 1 (on).
    m_on = 255;
    m_byCondition = 0;
    m_summer = 0;
    m_central = 0;
    m_tnOffByCondition = 10;
    m_tnOnByCondition = 5;
    m_hoursOffByCondition = 10;
    m_hoursOnByCondition = 10;
    m_tnOffCentral = -5;
    m_tnOnCentral = 0;
}

int Mode::type() const
{
    // Flags are tested in priority order: off wins over all, then condition, summer and central.
    // For example, m_on 255 with m_byCondition and m_summer both set gives 2.
    if (!flagOn(m_on))
        return 0;
    if (flagOn(m_byCondition))
        return 2;
    if (flagOn(m_summer))
        return 3;
    if (flagOn(m_central))
        return 4;
    return 1;
}

void Mode::setType(int mode)
{
    // Out-of-range modes fall back to 1, and each call sets at most one of the three extra flags.
    // For example, setType(3) gives m_on 255, m_summer 255 and the others 0, and type() then
    // returns 3; thresholds and hours stay as they were.
    if (mode < 0 || mode > 4)
        mode = 1;
    m_on = mode == 0 ? 0 : 255;
    m_byCondition = mode == 2 ? 255 : 0;
    m_summer = mode == 3 ? 255 : 0;
    m_central = mode == 4 ? 255 : 0;
}

bool Mode::operator==(const Mode &o) const
{
    // Flags compare by truth value, so 1 and 255 count as equal; thresholds compare exactly.
    return sameFlag(m_on, o.m_on) && sameFlag(m_byCondition, o.m_byCondition)
        && sameFlag(m_summer, o.m_summer) && sameFlag(m_central, o.m_central)
        && m_tnOffByCondition == o.m_tnOffByCondition && m_tnOnByCondition == o.m_tnOnByCondition
        && m_hoursOffByCondition == o.m_hoursOffByCondition
        && m_hoursOnByCondition == o.m_hoursOnByCondition && m_tnOffCentral == o.m_tnOffCentral
        && m_tnOnCentral == o.m_tnOnCentral;
}

// ---------------------------------------------------------------- Adjustment

Adjustment::Adjustment() : m_kpFixed(2, 0) {}

void Adjustment::reset()
{
    m_manual = 0;
    m_period = 64;
    m_kd = 80;
    // Fills both forms of the factor: m_kp becomes 20 and m_kpFixed holds 0.2.
    setValue(0.2);
}

double Adjustment::value() const
{
    // A short or all-zero fixed form means the word form is the one in use, since bind zeros the
    // unused form. A factor of exactly 0 in fixed form therefore also reads m_kp.
    if (m_kpFixed.size() < 2 || (m_kpFixed[0] == 0 && m_kpFixed[1] == 0))
        return m_kp / 100.0;
    return fixedToDouble(m_kpFixed, 1);
}

void Adjustment::setValue(double x)
{
    // Rounds half up to hundredths: 0.456 gives floor(46.1) = 46, and -0.456 gives floor(-45.1) =
    // -46.
    m_kp = qint16(std::floor(x * 100.0 + 0.5));
    if (m_kpFixed.size() != 2)
        m_kpFixed.resize(2);
    doubleToFixed(m_kpFixed, x);
}

void Adjustment::dump() const
{
    debugOut(QStringLiteral("%1, %2, %3, %4")
                 .arg(m_manual)
                 .arg(m_period)
                 .arg(value(), 0, 'g', -1)
                 .arg(m_kd));
}

bool Adjustment::operator==(const Adjustment &o) const
{
    // The factor compares by value within 1e-6, so a record filled in the word form and one filled
    // in fixed form can compare equal.
    return sameFlag(m_manual, o.m_manual) && m_period == o.m_period && m_kd == o.m_kd
        && std::fabs(value() - o.value()) < 0.000001;
}

// ---------------------------------------------------------------- TemperatureChart

TemperatureChart::TemperatureChart()
    : m_coefA(2, 0), m_coefB(2, 0), m_returnCoefA(2, 0), m_returnCoefB(2, 0)
{
}

void TemperatureChart::reset(int loopKind)
{
    m_limitTo = 0;
    m_chartType = 0;
    m_tpTzMode = 0;
    m_correctionPeriod = 30;
    m_tpTzPeriod = 60;
    m_tz = 20;
    // A heating chart gets two points, (-20, 80) and (8, 36), with slots 2 to 7 repeating the
    // second point. Other loop kinds keep their points and get only the common fields, and the
    // coefficient vectors are not touched here.
    if (loopKind == LoopKind::Heating) {
        m_pointCount = 2;
        for (int i = 0; i < 8; ++i) {
            m_tn[i] = i == 0 ? -20 : 8;
            m_tc[i] = i == 0 ? 80 : 36;
            m_to[i] = i == 0 ? 80 : 36;
        }
        m_returnTn1 = -20;
        m_returnTn2 = 8;
        m_returnTo1 = 80;
        m_returnTo2 = 36;
    } else if (loopKind == LoopKind::Ventilation) {
        // Ventilation clears all eight slots, then sets three points: the first two equal at -20 /
        // 65 and the third at 5 / 36.
        for (int i = 0; i < 8; ++i)
            m_tn[i] = m_tc[i] = m_to[i] = 0;
        m_pointCount = 3;
        const qint16 tn[3] = {-20, -20, 5};
        const qint16 tc[3] = {65, 65, 36};
        for (int i = 0; i < 3; ++i) {
            m_tn[i] = tn[i];
            m_tc[i] = tc[i];
        }
    }
}

int TemperatureChart::mode() const
{
    // Tp=Tz wins: the flag or the Mirel 225 marker 240 gives 5. Any other nonzero m_limitTo gives
    // 4, including 255 without the flag.
    if (flagOn(m_tpTzMode) || m_limitTo == 240)
        return 5;
    if (flagOn(m_limitTo))
        return 4;
    if (flagOn(m_chartType))
        return 3;
    return 2;
}

// An index outside the eight points is reported; reads give 0 and writes
// change nothing.
static bool pointIndex(int i)
{
    // Valid slots are 0 to 7, the size of the three point arrays.
    if (i >= 0 && i < 8)
        return true;
    geh::ErrorHandler::instance()->assertFailed(GEH_CONTEXT, QStringLiteral("8 > i"));
    return false;
}

qint16 TemperatureChart::x(int i) const
{
    return pointIndex(i) ? m_tn[i] : qint16(0);
}

qint16 TemperatureChart::y(int i) const
{
    return pointIndex(i) ? m_tc[i] : qint16(0);
}

qint16 TemperatureChart::z(int i) const
{
    return pointIndex(i) ? m_to[i] : qint16(0);
}

void TemperatureChart::setX(int i, qint16 v)
{
    if (pointIndex(i))
        m_tn[i] = v;
}

void TemperatureChart::setY(int i, qint16 v)
{
    if (pointIndex(i))
        m_tc[i] = v;
}

void TemperatureChart::setZ(int i, qint16 v)
{
    if (pointIndex(i))
        m_to[i] = v;
}

bool TemperatureChart::operator==(const TemperatureChart &o) const
{
    // Chart selection is compared through mode(). With the other fields equal, m_limitTo 1 and 255
    // compare equal, while 240 and 255 do not.
    if (mode() != o.mode() || m_pointCount != o.m_pointCount)
        return false;
    for (int i = 0; i < 8; ++i) {
        if (m_tn[i] != o.m_tn[i] || m_tc[i] != o.m_tc[i] || m_to[i] != o.m_to[i])
            return false;
    }
    return m_returnTn1 == o.m_returnTn1 && m_returnTn2 == o.m_returnTn2
        && m_returnTo1 == o.m_returnTo1 && m_returnTo2 == o.m_returnTo2
        && m_correctionPeriod == o.m_correctionPeriod && m_tpTzPeriod == o.m_tpTzPeriod
        && m_tz == o.m_tz && m_coefA == o.m_coefA && m_coefB == o.m_coefB
        && m_returnCoefA == o.m_returnCoefA && m_returnCoefB == o.m_returnCoefB;
}

// ---------------------------------------------------------------- WeekTimeTable

WeekTimeTable::WeekTimeTable() : m_data(14, 0) {}

void WeekTimeTable::reset(int loopKind)
{
    // Hot-water loops get 50 in both values and other kinds get 0. Every entry becomes 1, that is,
    // value 1 from 00:00.
    m_value1 = m_value2 = loopKind == LoopKind::HotWater ? 50 : 0;
    m_data = QVector<quint16>(14, 1);
    if (loopKind == LoopKind::Ventilation) {
        for (int day = 0; day < 7; ++day) {
            // Ventilation days run from 08:00 with value 1 to 18:00 with value 0, giving the
            // entries 0x41 and 0x90.
            setTime(day, 0, QTime(8, 0));
            setValue(day, 0, 1);
            setTime(day, 1, QTime(18, 0));
            setValue(day, 1, 0);
        }
    }
}

bool WeekTimeTable::validIndex(int day, int i) const
{
    // Negative indexes count as too large, as they would unsigned.
    if (day >= 0 && i >= 0 && day < 7 && i < 2 && m_data.count() == 14)
        return true;
    geh::ErrorHandler::instance()->assertFailed(GEH_CONTEXT,
                                                QStringLiteral("day < 7 && i < 2 && m_data.count() == 14"));
    return false;
}

int WeekTimeTable::value(int day, int i) const
{
    if (!validIndex(day, i))
        return 0;
    // Only bits 0-1 are returned; for example, entry 0x41 gives 1.
    return m_data[day * 2 + i] & 3;
}

QTime WeekTimeTable::time(int day, int i) const
{
    if (!validIndex(day, i))
        return QTime();
    const quint16 e = m_data[day * 2 + i];
    // The hour comes from bits 3-7 and the half hour from bit 2: 0x41 gives 08:00 and 0x96 gives
    // 18:30.
    return QTime((e >> 3) & 0x1F, (e & 4) ? 30 : 0);
}

void WeekTimeTable::setValue(int day, int i, int x)
{
    if (!validIndex(day, i) || !GEH_CHECK(x >= 0 && x < 3))
        return;
    quint16 &e = m_data[day * 2 + i];
    // Keeps the time bits 2-7 and replaces the choice bits; the mask also clears bits 8-15.
    e = quint16((e & 0x00FC) | x);
}

void WeekTimeTable::setTime(int day, int i, const QTime &t)
{
    if (!validIndex(day, i) || !GEH_CHECK(t.isValid()))
        return;
    // Keeps the choice bits: 18:45 with value 2 stored gives 2 | 144 | 4 = 0x96, which reads back
    // as 18:30.
    quint16 &e = m_data[day * 2 + i];
    // Only the half hour is kept (minutes 30 and more set bit 2): other
    // minutes must not spill into the value bits.
    e = quint16((e & 3) | (t.hour() * 8) | ((t.minute() / 30) * 4));
}

void WeekTimeTable::dump() const
{
    QStringList entries;
    for (quint16 e : m_data)
        entries << QStringLiteral("%1").arg(e, 4, 16, QLatin1Char('0'));
    debugOut(QStringLiteral("%0-%1, %2").arg(m_value1).arg(m_value2).arg(entries.join(QLatin1Char(' '))));
}

bool WeekTimeTable::operator==(const WeekTimeTable &o) const
{
    dump();
    o.dump();
    return m_value1 == o.m_value1 && m_value2 == o.m_value2 && m_data == o.m_data;
}

// ---------------------------------------------------------------- the smaller records

bool Disinfection::operator==(const Disinfection &o) const
{
    return sameFlag(m_on, o.m_on) && m_startHour == o.m_startHour && m_startMinute == o.m_startMinute
        && m_endHour == o.m_endHour && m_endMinute == o.m_endMinute && m_temperature == o.m_temperature;
}

bool RWBMParams::operator==(const RWBMParams &o) const
{
    // m_limitTo compares by exact value here, not as a flag.
    return m_limitTo == o.m_limitTo && m_returnTemp == o.m_returnTemp && m_minTg == o.m_minTg;
}

bool AcceptableDeviations::operator==(const AcceptableDeviations &o) const
{
    return m_overshoot == o.m_overshoot && m_undershoot == o.m_undershoot;
}

bool PressureDeviations::operator==(const PressureDeviations &o) const
{
    return m_undershoot == o.m_undershoot && m_overshoot == o.m_overshoot;
}

bool Pumps::operator==(const Pumps &o) const
{
    // Pump and sensor flags compare by truth value, and the delays m_t1 and m_t2 compare exactly.
    return sameFlag(m_mainPump, o.m_mainPump) && sameFlag(m_backupPump, o.m_backupPump)
        && sameFlag(m_equalWear, o.m_equalWear) && sameFlag(m_protectionSensor, o.m_protectionSensor)
        && sameFlag(m_protectionSensorOpen, o.m_protectionSensorOpen)
        && sameFlag(m_runSensor, o.m_runSensor) && sameFlag(m_runSensorOpen, o.m_runSensorOpen)
        && m_t1 == o.m_t1 && m_t2 == o.m_t2;
}

bool RechargeSensorStates::operator==(const RechargeSensorStates &o) const
{
    return sameFlag(m_pminOpens, o.m_pminOpens) && sameFlag(m_pmaxOpens, o.m_pmaxOpens);
}

bool FanControl::operator==(const FanControl &o) const
{
    return sameFlag(m_autoStart, o.m_autoStart) && sameFlag(m_summer, o.m_summer)
        && sameFlag(m_manualSeason, o.m_manualSeason);
}

bool FanBoundaries::operator==(const FanBoundaries &o) const
{
    return m_frostSupplyAir == o.m_frostSupplyAir && m_frostHeater == o.m_frostHeater
        && m_winterTn == o.m_winterTn && m_summerTn == o.m_summerTn
        && m_supplyAirSetpoint == o.m_supplyAirSetpoint;
}

bool FanHeat::operator==(const FanHeat &o) const
{
    return m_heaterWarmup == o.m_heaterWarmup && m_louvreWarmup == o.m_louvreWarmup;
}

bool TemperatureSet::operator==(const TemperatureSet &o) const
{
    return sameFlag(m_byNetwork, o.m_byNetwork) && m_setpoint == o.m_setpoint;
}

bool ElectricDrive::operator==(const ElectricDrive &o) const
{
    return m_strokeMin == o.m_strokeMin && m_strokeMax == o.m_strokeMax && m_speed == o.m_speed
        && m_signalType == o.m_signalType;
}

FailureResponse225::FailureResponse225(int onBatteryFail, int onMainsFail, int position)
    : m_onBatteryFailure(onBatteryFail == 0 ? 255 : 0),
      m_onMainsFailure(qint16(onMainsFail)),
      m_failurePosition(qint16(position))
{
    GEH_ASSERT(onBatteryFail != Control);
}

bool FailureResponse225::operator==(const FailureResponse225 &o) const
{
    return m_onBatteryFailure == o.m_onBatteryFailure && m_onMainsFailure == o.m_onMainsFailure
        && m_failurePosition == o.m_failurePosition;
}

bool FailureResponse::operator==(const FailureResponse &o) const
{
    return m_onSensorFailure == o.m_onSensorFailure && m_onMainsFailure == o.m_onMainsFailure;
}

void Mode245::reset()
{
    m_sensorCount = 1;
    m_regulation = 0;
    // Uses the scale left by the last bind: a scale of 1000 gives 100, and 100 gives 10.
    m_pressureSetpoint = qint16(m_scale / 10);
}

bool Mode245::operator==(const Mode245 &o) const
{
    // m_scale is compared too, so the same set-point word under the two scales compares unequal.
    return m_sensorCount == o.m_sensorCount && m_regulation == o.m_regulation
        && m_pressureSetpoint == o.m_pressureSetpoint && m_scale == o.m_scale;
}

} // namespace ds
