// Which device variables each loop parameter record exchanges, by model,
// firmware, loop kind and direction of the query.

#include "tavrocommon/device/dsrecords.h"

#include "genTools/errorhandler.h"
#include "genTools/traces.h"
#include "tavrocommon/device/devinfo.h"
#include "tavrocommon/device/qdevice.h"
#include "tavrocommon/query/basequery.h"
#include "tavrocommon/query/devaddress.h"

#include <cmath>
#include <typeinfo>

namespace ds {
namespace {

// The caller gives protocol 0 and model -1: the query completes both.
void word(BaseQuery &q, int id, int loop, qint16 &field)
{
    // The signed field is handed over as the same 16 bits seen unsigned, so a negative temperature
    // such as -20 travels as the word 0xFFEC and reads back unchanged.
    q.bind(0, id, loop, -1, false, reinterpret_cast<quint16 *>(&field));
}

// Binds count consecutive words of one parameter into v: 2 for the fixed-point factor and 14 for a
// week table, while the coefficient vectors pass -1.
void words(BaseQuery &q, int id, int loop, QVector<quint16> &v, int count)
{
    q.bind(0, id, loop, -1, false, &v, count);
}

// Traces the record type and opens the query block named after the group, so the binds that follow
// land in it. It then returns the device description the caller uses to pick which ids exist.
template <class T>
DevInfo begin(BaseQuery &q, const char *group)
{
    debugOut(QStringLiteral("*** bind: %1").arg(QLatin1String(typeid(T).name())));
    q.beginBlock(QLatin1String(group));
    return q.device()->info();
}

bool isTavro(const DevInfo &i, int model) { return i.family == DevInfo::Tavro && i.model == model; }
bool isMirel(const DevInfo &i, int model) { return i.family == DevInfo::Mirel && i.model == model; }
// Tavro 10 with firmware 1: several records skip ids on it, and Adjustment uses the fixed-point
// factor there.
bool is10v1(const DevInfo &i) { return isTavro(i, 10) && i.firmware == 1; }

// Tavro 110, Tavro 210 or Mirel 225 with firmware above 5.
bool isTpTzDevice(const DevInfo &i)
{
    return (isTavro(i, 110) || isTavro(i, 210) || isMirel(i, 225)) && i.firmware > 5;
}

} // namespace

void Mode::bind(BaseQuery &q, int loop)
{
    const DevInfo info = begin<Mode>(q, "mode");
    word(q, 3, loop, m_on);
    // The on flag is exchanged for every loop. Only heating loops go on to the switching by
    // outdoor condition, and not on a Tavro 10 with firmware 1.
    if (info.loops().circuitType(loop) != LoopKind::Heating || is10v1(info))
        return;
    word(q, 5, loop, m_byCondition);
    word(q, 54, loop, m_tnOffByCondition);
    word(q, 53, loop, m_tnOnByCondition);
    word(q, 56, loop, m_hoursOffByCondition);
    word(q, 55, loop, m_hoursOnByCondition);
    // The test looks at the model number alone, of either family: only models 110 and 210 also
    // exchange the summer and central-station switching.
    if (info.model != 110 && info.model != 210)
        return;
    word(q, 7, loop, m_summer);
    word(q, 6, loop, m_central);
    word(q, 58, loop, m_tnOffCentral);
    word(q, 57, loop, m_tnOnCentral);
}

void Adjustment::bind(BaseQuery &q, int loop)
{
    const DevInfo info = begin<Adjustment>(q, "adjustment");
    if (!isMirel(info, 120)) {
        word(q, 4, loop, m_manual);
        word(q, 20, loop, m_period);
    }
    word(q, 22, loop, m_kd);
    // Exactly one form of the factor is bound and the other is zeroed, so value() reads the bound
    // one. After a word-form read, m_kpFixed is two zero words and value() falls back to m_kp /
    // 100.
    if (is10v1(info)) {
        words(q, 21, loop, m_kpFixed, 2);
        m_kp = 0;
    } else {
        word(q, 21, loop, m_kp);
        m_kpFixed = QVector<quint16>(2, 0);
        doubleToFixed(m_kpFixed, 0);
    }
}

bool TemperatureChart::bind(BaseQuery &q, int loop)
{
    const DevInfo info = begin<TemperatureChart>(q, "temperatureChart");
    const int kind = info.loops().circuitType(loop);
    // Ventilation charts have three points with interleaved ids (Tn 71, Tc 72, Tn 73 ...) and none
    // of the heating fields.
    if (kind == LoopKind::Ventilation) {
        word(q, 71, loop, m_tn[0]);
        word(q, 73, loop, m_tn[1]);
        word(q, 75, loop, m_tn[2]);
        word(q, 72, loop, m_tc[0]);
        word(q, 74, loop, m_tc[1]);
        word(q, 76, loop, m_tc[2]);
        return true;
    }
    // Hot-water and other loop kinds have no chart here; nothing is bound and there is no error to
    // report.
    if (kind != LoopKind::Heating)
        return true;

    const bool tpTz = isTpTzDevice(info);
    const bool m10 = isTavro(info, 10);
    // With Tp=Tz on, m_limitTo is forced to its marker value: 240 on a Mirel 225 and 255
    // elsewhere. mode() then reports 5.
    if (tpTz && flagOn(m_tpTzMode))
        m_limitTo = isMirel(info, 225) ? 240 : 255;

    // The model-10 coefficients are computed first: a chart they cannot be
    // computed from binds nothing at all.
    double a = 0, ar = 0;
    if (m10 && q.isWrite()) {
        const bool v2 = info.firmware == 2;
        const bool flat = m_tn[1] == m_tn[0];
        // Equal outdoor temperatures would make the slope divide by zero, so the error is reported
        // before anything is bound.
        if (flat || (v2 && m_returnTn2 == m_returnTn1)) {
            GEH_SET_LAST_ERROR(QStringLiteral("Две точки температурного графика имеют одинаковую "
                                              "температуру наружного воздуха %1 ºС")
                                   .arg(flat ? m_tn[0] : m_returnTn1),
                               QString());
            return false;
        }
        // Slope of the line through the first two points. For example, (-20, 80) and (8, 36) give
        // a = (36 - 80) / (8 + 20) = -44 / 28 ≈ -1.571.
        a = double(m_tc[1] - m_tc[0]) / double(m_tn[1] - m_tn[0]);
        if (v2)
            ar = double(m_returnTo2 - m_returnTo1) / double(m_returnTn2 - m_returnTn1);
    }

    if (!is10v1(info))
        word(q, 65, loop, m_limitTo);
    // The chart type is left out only when writing to a Tavro with Tp=Tz on; reads carry it.
    if (!(q.isWrite() && tpTz && info.family == DevInfo::Tavro && flagOn(m_tpTzMode)))
        word(q, 8, loop, m_chartType);
    // A Tavro 10 has a two-point chart: it has no point count and no points beyond the first two.
    if (!m10)
        word(q, 36, loop, m_pointCount);
    word(q, 37, loop, m_tn[0]);
    word(q, 39, loop, m_tn[1]);
    word(q, 38, loop, m_tc[0]);
    word(q, 40, loop, m_tc[1]);
    if (!m10) {
        // Points 2 to 7 continue the interleaved ids: Tn of point i is 37 + 2i (41 ... 51) and Tc
        // is 38 + 2i (42 ... 52). The To values take 28 ... 35.
        for (int i = 2; i < 8; ++i)
            word(q, 37 + 2 * i, loop, m_tn[i]);
        for (int i = 2; i < 8; ++i)
            word(q, 38 + 2 * i, loop, m_tc[i]);
        for (int i = 0; i < 8; ++i)
            word(q, 28 + i, loop, m_to[i]);
        // A Mirel 225 has no Tp=Tz flag (173); on writes the mode travels only as the m_limitTo
        // value 240 set above.
        if (tpTz && !isMirel(info, 225))
            word(q, 173, loop, m_tpTzMode);
        if (tpTz) {
            word(q, 174, loop, m_tz);
            word(q, 175, loop, m_tpTzPeriod);
        }
    }
    if (isTavro(info, 10) && info.firmware == 2) {
        word(q, 136, loop, m_correctionPeriod);
        word(q, 137, loop, m_returnTn1);
        word(q, 138, loop, m_returnTn2);
        word(q, 139, loop, m_returnTo1);
        word(q, 140, loop, m_returnTo2);
    }
    // Coefficients are sent only when writing to a Tavro 10; on reads they are left as they were.
    if (!m10 || !q.isWrite())
        return true;

    // B is taken from the second point with A as read back from its fixed form, so the line keeps
    // that point with the slope actually sent. With the example above, B ≈ 36 + 1.571 * 8 ≈ 48.57.
    doubleToFixed(m_coefA, a);
    doubleToFixed(m_coefB, m_tc[1] - fixedToDouble(m_coefA, 3) * m_tn[1]);
    // Firmware 2 puts the loop coefficients at 142 and 144, adds the return chart at 145 and 146,
    // and has loop 1 also fill the device-wide 147 and 148. The other branch uses 141 and 143 and
    // copies loop 0 there.
    if (info.firmware == 2) {
        doubleToFixed(m_returnCoefA, ar);
        doubleToFixed(m_returnCoefB, m_returnTo2 - fixedToDouble(m_returnCoefA, 2) * m_returnTn2);
        words(q, 142, loop, m_coefA, -1);
        words(q, 144, loop, m_coefB, -1);
        words(q, 145, loop, m_returnCoefA, -1);
        words(q, 146, loop, m_returnCoefB, -1);
        if (loop == 1) {
            words(q, 147, -1, m_coefA, -1);
            words(q, 148, -1, m_coefB, -1);
        }
    } else {
        words(q, 141, loop, m_coefA, -1);
        words(q, 143, loop, m_coefB, -1);
        if (loop == 0) {
            words(q, 147, -1, m_coefA, -1);
            words(q, 148, -1, m_coefB, -1);
        }
    }
    return true;
}

void WeekTimeTable::bind(BaseQuery &q, int loop, bool relay)
{
    const DevInfo info = begin<WeekTimeTable>(q, "weekTimeTable");
    // Ventilation loops exchange only the 14-word schedule, without the two values it switches
    // between.
    if (info.loops().circuitType(loop) != LoopKind::Ventilation) {
        word(q, relay ? 132 : 26, loop, m_value1);
        word(q, relay ? 133 : 27, loop, m_value2);
    }
    words(q, relay ? 131 : 25, loop, m_data, 14);
}

void Disinfection::bind(BaseQuery &q, int loop)
{
    begin<Disinfection>(q, "disinfection");
    word(q, 59, loop, m_on);
    word(q, 60, loop, m_startHour);
    word(q, 61, loop, m_startMinute);
    word(q, 62, loop, m_endHour);
    word(q, 63, loop, m_endMinute);
    word(q, 64, loop, m_temperature);
}

bool RWBMParams::exchangesMinTg(const DevInfo &info, int loop)
{
    if (info.model == 10)
        return false;
    // A hot-water loop keeps Tg min only where the return limit has no own
    // minimum (Mirel 225, Tavro 110 above firmware 5, Tavro 210 from 7 on).
    const bool skipped = info.loops().circuitType(loop) == LoopKind::HotWater && !isMirel(info, 120)
        && !(isMirel(info, 225) || (isTavro(info, 110) && info.firmware > 5)
             || (isTavro(info, 210) && info.firmware >= 7));
    // Loops other than hot water exchange it on every model but 10.
    return !skipped;
}

void RWBMParams::bind(BaseQuery &q, int loop)
{
    const DevInfo info = begin<RWBMParams>(q, "rwbm");
    // Id 65 is the same variable as TemperatureChart::m_limitTo, and both records bind it. Any
    // model 10 stops after it.
    if (!is10v1(info))
        word(q, 65, loop, m_limitTo);
    if (info.model == 10)
        return;
    word(q, 66, loop, m_returnTemp);
    if (exchangesMinTg(info, loop))
        word(q, 67, loop, m_minTg);
}

void AcceptableDeviations::bind(BaseQuery &q, int loop)
{
    begin<AcceptableDeviations>(q, "acceptableDeviations");
    word(q, 24, loop, m_overshoot);
    word(q, 23, loop, m_undershoot);
}

void Pumps::bind(BaseQuery &q, int loop)
{
    const DevInfo info = begin<Pumps>(q, "pumps");
    // The run sensors and the second delay (14, 15, 19) exist only where the device reports a pump
    // run sensor for this loop.
    const bool sensors = info.hasPumpRunSensor(loop);
    word(q, 11, loop, m_mainPump);
    word(q, 12, loop, m_backupPump);
    word(q, 13, loop, m_equalWear);
    word(q, 16, loop, m_protectionSensor);
    word(q, 17, loop, m_protectionSensorOpen);
    if (sensors) {
        word(q, 14, loop, m_runSensor);
        word(q, 15, loop, m_runSensorOpen);
    }
    word(q, 18, loop, m_t1);
    if (sensors)
        word(q, 19, loop, m_t2);
}

void RechargeSensorStates::bind(BaseQuery &q, int loop)
{
    begin<RechargeSensorStates>(q, "rechargeSensorStates");
    word(q, 9, loop, m_pmaxOpens);
    word(q, 10, loop, m_pminOpens);
}

void FanControl::bind(BaseQuery &q, int loop)
{
    begin<FanControl>(q, "fanControl");
    word(q, 68, loop, m_autoStart);
    word(q, 69, loop, m_summer);
    word(q, 70, loop, m_manualSeason);
}

void FanBoundaries::bind(BaseQuery &q, int loop)
{
    begin<FanBoundaries>(q, "fanBoundaries");
    word(q, 83, loop, m_frostSupplyAir);
    word(q, 84, loop, m_frostHeater);
    word(q, 82, loop, m_summerTn);
    word(q, 81, loop, m_winterTn);
    word(q, 77, loop, m_supplyAirSetpoint);
}

void FanHeat::bind(BaseQuery &q, int loop)
{
    begin<FanHeat>(q, "fanHeat");
    word(q, 78, loop, m_heaterWarmup);
    word(q, 79, loop, m_louvreWarmup);
}

void TemperatureSet::bind(BaseQuery &q)
{
    begin<TemperatureSet>(q, "temperatureSet");
    word(q, 169, -1, m_byNetwork);
    word(q, 170, -1, m_setpoint);
}

void ElectricDrive::bind(BaseQuery &q)
{
    const DevInfo info = begin<ElectricDrive>(q, "electricDrive");
    // Stroke limits exist only on a Mirel 225 from firmware 6 on.
    if (isMirel(info, 225) && info.firmware >= 6) {
        word(q, 190, -1, m_strokeMin);
        word(q, 191, -1, m_strokeMax);
    }
    word(q, 192, -1, m_speed);
    // The signal type is read from a Mirel 235 but never written.
    if (isMirel(info, 235) && q.isRead())
        word(q, 193, -1, m_signalType);
}

void FailureResponse225::bind(BaseQuery &q)
{
    begin<FailureResponse225>(q, "failureResponse225");
    word(q, 201, -1, m_failurePosition);
    word(q, 200, -1, m_onBatteryFailure);
    word(q, 202, -1, m_onMainsFailure);
}

void FailureResponse::bind(BaseQuery &q)
{
    begin<FailureResponse>(q, "failureResponse");
    word(q, 203, -1, m_onSensorFailure);
    word(q, 202, -1, m_onMainsFailure);
}

void PressureDeviations::bind(BaseQuery &q)
{
    begin<PressureDeviations>(q, "acceptableDeviations");
    word(q, 211, -1, m_undershoot);
    word(q, 210, -1, m_overshoot);
}

void Mode245::bind(BaseQuery &q)
{
    const DevInfo info = begin<Mode245>(q, "mode245");
    // The scale is set on every bind, read or write, before the set point is bound. A Mirel 245
    // from firmware 12 uses id 213 in thousandths, and others use 212 in hundredths; reset()
    // afterwards works in this scale.
    const bool fine = isMirel(info, 245) && info.firmware >= 12;
    m_scale = fine ? 1000 : 100;
    // Regulation and sensor count are only ever read.
    if (q.isRead()) {
        word(q, 215, -1, m_regulation);
        word(q, 214, -1, m_sensorCount);
    }
    word(q, fine ? 213 : 212, -1, m_pressureSetpoint);
}

} // namespace ds
