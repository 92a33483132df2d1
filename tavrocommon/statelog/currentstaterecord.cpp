/*
 * Reads the current state of a device into one StatePoint through a single query. Each value set
 * first binds the registers its model needs: some bind point fields directly, and the others bind
 * raw words held in their own members. After the one exec, each set's apply converts those raw
 * words into the point. Each set stores the DevInfo passed to bind, and its apply decides by that
 * same value, so bind must run before apply. readCurrent runs the steps in order: bindAll, exec,
 * stamp the time, then applyAll.
 */
#include "tavrocommon/statelog/currentstaterecord.h"

#include "genTools/errorhandler.h"
#include "tavrocommon/device/graphtype.h"
#include "tavrocommon/device/logmetadata.h"
#include "tavrocommon/device/qdevice.h"
#include "tavrocommon/query/basequery.h"
#include "tavrocommon/query/devaddress.h"
#include "tavrocommon/query/devquery.h"

#include <cmath>
#include <limits>

namespace {

// Every binding leaves protocol and model to the query (0 and -1).
void bindWord(BaseQuery *q, int id, int loop, quint16 *word, qint16 offset = 0)
{
    q->bind(0, id, loop, -1, false, word, offset);
}

void bindWord(BaseQuery *q, int id, int loop, qint16 *word, qint16 offset = 0)
{
    // The signed word is handed over as unsigned storage, so the query writes the raw 16 bits and
    // a negative value arrives in two's complement.
    bindWord(q, id, loop, reinterpret_cast<quint16 *>(word), offset);
}

void bindWords(BaseQuery *q, int id, int loop, QVector<quint16> *words, int count, qint16 offset = 0)
{
    q->bind(0, id, loop, -1, false, words, count, offset);
}

const double NoValue = StatePoint::NoValue;

// Word i of v as hundredths of a degree; FFFF (and a word that did not come)
// is none.
double hundredths(const QVector<quint16> &v, int i)
{
    // A missing word or FFFF gives no value. Otherwise the word is taken as signed: 0x0929 = 2345
    // gives 23.45 and 0xFF38 = -200 gives -2.00.
    if (i >= v.count() || v.at(i) == 0xFFFF)
        return NoValue;
    return qint16(v.at(i)) / 100.0;
}

int loopKind(const DevInfo &info, int loop)
{
    // The circuit type is turned into an int so it can be compared with the LoopKind constants and
    // switched on.
    return int(info.loops().circuitType(loop));
}

} // namespace

// --- temperatures and pressures ---

bool TemperatureValueSet::hasValues(const DevInfo &info)
{
    // bind and apply both test this, so a model without these graph types neither requests
    // registers nor fills channels.
    return info.hasGraphType(GraphType::temperatures()) || info.hasGraphType(GraphType::pressures());
}

void TemperatureValueSet::bind(BaseQuery *q, const DevInfo &device)
{
    info = device;
    // v is emptied on every bind, so after a bind that requests nothing, apply reads only missing
    // words.
    v.clear();
    if (!hasValues(info))
        return;
    // Register 102 from word 0 is the default. The models change the count, the start word or, for
    // Mirel 25, the register (one word of 165).
    int id = 102, count = 0, start = 0;
    if (info.isTavro(210)) {
        count = 8;
    } else if (info.isTavro(110) || info.isTavro(20)) {
        count = 5;
    } else if (info.isTavro(10)) {
        count = 12;
    } else if (info.isMirel(25)) {
        id = 165;
        count = 1;
    } else if (info.isMirel(225)) {
        count = 3;
        start = 2;
    } else if (info.isMirel(120)) {
        count = info.firmware > 1 ? 3 : 1;
        start = 2;
    } else if (info.isMirel(245)) {
        count = 2;
        // Mirel 245 from firmware 12 on keeps its two pressures from word 6 rather than word 2.
        start = info.isMirelAtLeast(245, 12) ? 6 : 2;
    } else {
        // A request for no register would fail the whole read.
        GEH_ASSERT(0);
        return;
    }
    bindWords(q, id, -1, &v, count, qint16(start));
}

void TemperatureValueSet::apply(StatePoint &p, const LogMetaData &header) const
{
    // Every channel is cleared first, so channels that a model does not fill read as no value.
    for (int i = 0; i < TEMPERATURE_MAX_COUNT; ++i)
        p.t[i] = NoValue;
    for (int i = 0; i < PRESSURE_MAX_COUNT; ++i)
        p.p[i] = NoValue;
    if (!hasValues(info))
        return;
    if (info.isMirel(120))
        applyCurrent120(p);
    else if (info.isMirel(25))
        p.t[0] = hundredths(v, 0);
    else if (info.isMirel(225))
        applyCurrent225(p);
    else if (info.isMirel(245))
        applyCurrent245(p);
    else if (info.isTavro(210))
        applyCurrent210(p);
    else if (info.isTavro(110))
        applyCurrent110(p);
    else if (info.isTavro(20))
        applyCurrent20(p);
    else if (info.isTavro(10))
        applyCurrent10(p);
    else
        GEH_ASSERT(0);
    // Channels that the header disables are cleared after decoding, whatever the device sent for
    // them.
    for (int i = 0; i < TEMPERATURE_MAX_COUNT; ++i) {
        if (!header.isTemperatureEnabled(i))
            p.t[i] = NoValue;
    }
}

void TemperatureValueSet::applyCurrent120(StatePoint &p) const
{
    GEH_ASSERT(v.count() == 1 || v.count() == 3);
    p.t[0] = hundredths(v, 0);
    // Mirel 120 with firmware 1 reads one word, so only t[0] is set.
    if (v.count() == 3) {
        p.t[1] = hundredths(v, 1);
        p.t[2] = hundredths(v, 2);
    }
}

void TemperatureValueSet::applyCurrent225(StatePoint &p) const
{
    GEH_ASSERT(v.count() == 3);
    for (int i = 0; i < 3; ++i)
        p.t[i] = hundredths(v, i);
}

void TemperatureValueSet::applyCurrent245(StatePoint &p) const
{
    GEH_ASSERT(v.count() == 2);
    // From firmware 12 on, a pressure is in thousandths: the word 1234 reads as 1.234, and as
    // 12.34 with older firmware.
    const double divisor = info.isMirelAtLeast(245, 12) ? 1000.0 : 100.0;
    for (int i = 0; i < 2 && i < v.count(); ++i)
        p.p[i] = qint16(v.at(i)) / divisor;
}

void TemperatureValueSet::applyCurrent210(StatePoint &p) const
{
    GEH_ASSERT(v.count() == 8);
    for (int i = 0; i < 6; ++i)
        p.t[i] = hundredths(v, i);
    for (int i = 0; i < 2; ++i) {
        if (6 + i >= v.count())
            break;
        const quint16 w = v.at(6 + i);
        // A word with the sign bit set gives no value. Otherwise only the low byte counts, in
        // hundredths: 0x0096 gives 1.50.
        p.p[i] = qint16(w) < 0 ? NoValue : (w & 0xFF) / 100.0;
    }
}

void TemperatureValueSet::applyCurrent110(StatePoint &p) const
{
    GEH_ASSERT(v.count() == 5);
    // The word order depends on the loop count. One loop takes words 2 to 4 into t[0..2]. Two
    // loops put words 2 and 3 into t[3] and t[4] and word 4 into t[2].
    switch (info.loops().circuitCount()) {
    case 1:
        p.t[0] = hundredths(v, 2);
        p.t[1] = hundredths(v, 3);
        p.t[2] = hundredths(v, 4);
        break;
    case 2:
        p.t[0] = hundredths(v, 0);
        p.t[1] = hundredths(v, 1);
        p.t[2] = hundredths(v, 4);
        p.t[3] = hundredths(v, 2);
        p.t[4] = hundredths(v, 3);
        break;
    default:
        GEH_ASSERT(0);
        break;
    }
}

void TemperatureValueSet::applyCurrent20(StatePoint &p) const
{
    GEH_ASSERT(v.count() == 5);
    for (int i = 0; i < 5 && i < v.count(); ++i)
        p.t[i] = qint16(v.at(i));
}

void TemperatureValueSet::applyCurrent10(StatePoint &p) const
{
    GEH_ASSERT(v.count() == 12);
    for (int k = 0; k < 6 && 2 * k + 1 < v.count(); ++k)
        p.t[k] = fixedToDouble(v.mid(2 * k, 2), 2);
}

// --- failure flags ---

int FailureValueSet::datasize() const
{
    // Tavro 10 and 20 send three failure words. Every other model sends one per request.
    return (info.isTavro(10) || info.isTavro(20)) ? 3 : 1;
}

void FailureValueSet::bind(BaseQuery *q, const DevInfo &device)
{
    info = device;
    v[0].clear();
    v[1].clear();
    const int id = info.isMirel(25) ? 168 : 106;
    if (info.isTavro(110) || info.isTavro(210)) {
        // Tavro 110 and 210 read one word for each defined loop into v[loop]. Undefined loops
        // request nothing.
        for (int loop = 0; loop < 2; ++loop) {
            if (loopKind(info, loop) != LoopKind::Undefined)
                bindWords(q, id, loop, &v[loop], datasize());
        }
        return;
    }
    // The words of a two-loop Tavro 10 or 20 belong to no loop: they are read
    // at the first loop's address.
    const ProgramInfo pi = info.loops();
    // With one loop, the words are read at the loop that singularIndex names.
    const int loop = pi.circuitCount() >= 2 ? 0 : pi.singularIndex();
    bindWords(q, id, loop, &v[0], datasize());
}

void FailureValueSet::apply(StatePoint &p) const
{
    if (info.isTavro(110) || info.isTavro(210)) {
        GEH_ASSERT(datasize() == 1);
        for (int i = 0; i < 2; ++i) {
            if (loopKind(info, i) == LoopKind::Undefined)
                continue;
            GEH_ASSERT(v[i].count() == 1);
            // An empty v[i] leaves that failure word as it was.
            if (!v[i].isEmpty())
                p.failure.words[i] = v[i].at(0);
        }
        return;
    }
    // At most three words are copied from v[0]. For Tavro 10, word 1 is zeroed afterwards whatever
    // the device sent.
    for (int n = 0; n < v[0].count(); ++n) {
        if (n >= 3) {
            GEH_ASSERT(n < 3);
            break;
        }
        p.failure.words[n] = v[0].at(n);
    }
    if (info.isTavro(10))
        p.failure.words[1] = 0;
}

// --- set temperatures ---

SetTemperatureValueSet::SetTemperatureValueSet()
{
    raw[0] = raw[1] = 0;
    // fixed always holds two words, so apply can decode a pair even for a loop that bound nothing.
    fixed[0] = fixed[1] = QVector<quint16>(2, 0);
}

void SetTemperatureValueSet::bind(BaseQuery *q, const DevInfo &device, const LogMetaData &header)
{
    info = device;
    raw[0] = raw[1] = 0;
    fixed[0] = fixed[1] = QVector<quint16>(2, 0);
    if (!info.hasGraphType(GraphType::temperatures()))
        return;
    if (info.isMirel(25)) {
        // The drive's set temperature belongs to no loop, and identification
        // leaves a real drive without a program: it is read whatever the program.
        bindWord(q, 164, -1, &raw[0]);
        return;
    }
    for (int loop = 0; loop < 2; ++loop) {
        const int kind = loopKind(info, loop);
        if (kind == LoopKind::Undefined)
            continue;
        int id = 0, idLoop = loop;
        if (kind == LoopKind::Ventilation) {
            // The dictionaries know this set value only for the loop itself.
            id = 77;
        } else {
            // A nonzero supplyEqualsSetMode, read earlier into the header from the chart words,
            // selects register 174 instead of 100.
            id = header.supplyEqualsSetMode[loop] != 0 ? 174 : 100;
        }
        if (info.isTavro(20))
            bindWords(q, id, idLoop, &fixed[loop], 2);
        else
            bindWord(q, id, idLoop, &raw[loop]);
    }
}

void SetTemperatureValueSet::apply(StatePoint &p) const
{
    if (!info.hasGraphType(GraphType::temperatures()))
        return;
    if (info.isMirel(25)) {
        // A raw 0 means no set temperature and is stored as NoValue converted to qint16.
        p.setTemperature[0] = raw[0] ? qint16(raw[0]) : qint16(NoValue);
        return;
    }
    for (int loop = 0; loop < 2; ++loop) {
        if (loopKind(info, loop) == LoopKind::Undefined)
            continue;
        qint16 value = 0;
        if (info.isTavro(20))
            value = qint16(std::floor(fixedToDouble(fixed[loop], 2) + 0.5));
        else
            value = qint16(raw[loop]);
        p.setTemperature[loop] = value;
    }
    if (loopKind(info, 0) == LoopKind::Undefined)
        p.setTemperature[0] = p.setTemperature[1];
}

// --- loops ---

LoopValueSet::LoopValueSet()
{
    fanRaw[0] = fanRaw[1] = 0;
}

bool LoopValueSet::hasValues(const DevInfo &info)
{
    return info.isTavro() || info.isMirel(225);
}

void LoopValueSet::bind(BaseQuery *q, const DevInfo &device, StatePoint &p)
{
    info = device;
    fanRaw[0] = fanRaw[1] = 0;
    for (int loop = 0; loop < 2; ++loop) {
        mainPump[loop].clear();
        backupPump[loop].clear();
    }
    if (!hasValues(info))
        return;
    for (int loop = 0; loop < 2; ++loop) {
        const int kind = loopKind(info, loop);
        if (kind == LoopKind::Undefined)
            continue;
        // loopOn is bound straight into the point, so exec fills it and apply has nothing to
        // convert.
        bindWord(q, 3, loop, &p.loopOn[loop]);
        if (info.isStd()) {
            // Only std devices read the pump counters, as six words of one decimal digit each.
            bindWords(q, 104, loop, &mainPump[loop], 6);
            bindWords(q, 105, loop, &backupPump[loop], 6);
        }
        if (kind == LoopKind::Ventilation)
            bindWord(q, 99, loop, &fanRaw[loop]);
    }
}

void LoopValueSet::apply(StatePoint &p) const
{
    if (!hasValues(info))
        return;
    for (int loop = 0; loop < 2; ++loop) {
        const int kind = loopKind(info, loop);
        if (kind == LoopKind::Undefined)
            continue;
        p.mainPumpHours[loop] = info.isStd() ? pumpHours(mainPump[loop]) : 0;
        p.backupPumpHours[loop] = info.isStd() ? pumpHours(backupPump[loop]) : 0;
        p.fanMode[loop] = kind == LoopKind::Ventilation ? fanModeCode(info, fanRaw[loop]) : 0;
    }
}

qint32 LoopValueSet::pumpHours(const QVector<quint16> &digits)
{
    // The digits come most significant first: {0,0,8,7,6,7} gives 8767. Any word of 10 or more, or
    // a total past qint32, gives -1.
    qint64 n = 0;
    for (quint16 d : digits) {
        if (d >= 10)
            return -1;
        n = n * 10 + d;
        if (n > std::numeric_limits<qint32>::max())
            return -1;
    }
    return qint32(n);
}

qint32 LoopValueSet::fanModeCode(const DevInfo &info, quint16 raw)
{
    int r = raw;
    // Tavro 10 and 20 keep only the low nibble, and 0 counts as 1: 0x32 gives 2 and 0x30 gives 1.
    // Any result other than 1, 2, 4 or 8 becomes 0.
    if (info.isTavro(10) || info.isTavro(20)) {
        r &= 0xF;
        if (r == 0)
            r = 1;
    }
    return (r == 1 || r == 2 || r == 4 || r == 8) ? r : 0;
}

// --- regulator ---

void RegulatorValueSet::bind(BaseQuery *q, const DevInfo &device, StatePoint &p)
{
    info = device;
    holes.clear();
    scratch = 0;
    if (info.isMirel(25)) {
        // One request for registers 0 to 16: the fillers close the gaps.
        bindWords(q, 157, -1, &holes, 3);
        // Every filler word goes into scratch, which nothing reads after exec.
        bindWord(q, 160, -1, &scratch);
        bindWord(q, 161, -1, &scratch);
        bindWord(q, 162, -1, &scratch);
        bindWord(q, 157, -1, &scratch, 6);
        bindWord(q, 163, -1, &p.modeSwitch);
        bindWord(q, 157, -1, &scratch, 10);
        bindWord(q, 166, -1, &p.regulationPeriod);
        bindWord(q, 157, -1, &scratch, 12);
        bindWord(q, 157, -1, &scratch, 13);
        bindWord(q, 167, -1, &p.stateCode);
        bindWord(q, 157, -1, &scratch, 15);
    } else if (info.isMirel(120)) {
        bindWord(q, 171, -1, &p.stateCode);
    }
}

// --- drive ---

void DriveValueSet::bind(BaseQuery *q, const DevInfo &device, StatePoint &p)
{
    info = device;
    onTime.clear();
    movingTime.clear();
    if (!info.hasDriveState())
        return;
    // Mirel 245 and 235 keep the actuator position in register 181. All other drive models use
    // 180.
    const int positionId = (info.isMirel(245) || info.isMirel(235)) ? 181 : 180;
    bindWord(q, positionId, -1, &p.actuatorPosition);
    bindWords(q, 182, -1, &onTime, TimeWords);
    bindWords(q, 183, -1, &movingTime, TimeWords);
}

void DriveValueSet::apply(StatePoint &p) const
{
    if (!info.hasDriveState())
        return;
    p.actuatorOnTime = digitsValue(onTime);
    p.actuatorMovingTime = digitsValue(movingTime);
}

qint32 DriveValueSet::digitsValue(const QVector<quint16> &digits)
{
    qint64 n = 0;
    for (quint16 d : digits) {
        // Each digit is taken as a signed word, and the running value is clamped to the qint32
        // range at every step instead of being rejected.
        n = n * 10 + qint16(d);
        n = qBound<qint64>(std::numeric_limits<qint32>::min(), n, std::numeric_limits<qint32>::max());
    }
    return qint32(n);
}

// --- backup power ---

void BatteryValueSet::bind(BaseQuery *q, const DevInfo &device, StatePoint &p)
{
    info = device;
    // Mirel 235 binds nothing here: its battery flag comes from the failure words in apply.
    if (info.battery && !info.isMirel(235))
        bindWord(q, 179, -1, &p.onBattery);
}

void BatteryValueSet::apply(StatePoint &p) const
{
    // This needs p.failure already filled, which is why applyAll runs failures.apply before
    // battery.apply.
    if (info.isMirel(235))
        p.onBattery = p.failure.takeIsBatterySupplyFlag235(info) ? 255 : 0;
}

// --- the record ---

void CurrentStateRecord::bindAll(BaseQuery *q, const DevInfo &device, const LogMetaData &header)
{
    // The order of the bind calls sets the order of the bindings within the one query.
    temperatures.bind(q, device);
    failures.bind(q, device);
    setTemperatures.bind(q, device, header);
    loops.bind(q, device, point);
    regulator.bind(q, device, point);
    drive.bind(q, device, point);
    battery.bind(q, device, point);
}

void CurrentStateRecord::applyAll(const LogMetaData &header)
{
    // The regulator has no apply step, because all its values are bound straight into the point.
    temperatures.apply(point, header);
    failures.apply(point);
    setTemperatures.apply(point);
    loops.apply(point);
    drive.apply(point);
    battery.apply(point);
}

bool CurrentStateRecord::readCurrent(QDevice *device, const LogMetaData &header)
{
    DevQuery q(device, QueryKind::Read, QStringLiteral("Текущее состояние"));
    // Without a query nothing is bound and the point keeps its old values.
    if (!q.query())
        return false;
    bindAll(q.query(), device->info(), header);
    if (!q.exec(true))
        return false;
    // The point is stamped with the computer's clock at the time of reading, not with the device's
    // time.
    point.setTime(QDateTime::currentDateTime());
    applyAll(header);
    return true;
}
