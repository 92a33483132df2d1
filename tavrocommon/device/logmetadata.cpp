/*
 * Answers three questions about the device named in a log header: which temperature channels it
 * logs, what each one is called, and which channel each loop regulates. Every answer first
 * branches on the model (Mirel 120, 25 and 225, then Tavro 10, 110 and the rest), then on the loop
 * count and on the kinds of loops 0 and 1 in the device's program. loopTemperatureName
 * post-processes __temperatureName. It and controlledTemperatureIndex also read the two per-loop
 * words, returnTempChart and supplyEqualsSetMode. sameHeader compares the device, the start time,
 * both word pairs and extendedArchive.
 */
#include "tavrocommon/device/logmetadata.h"

#include "genTools/errorhandler.h"

namespace {

// Channels are indexed 0..5. The full range is the answer whenever the device or its program is
// unknown.
const int kChannelCount = 6;

bool isChannel(int i)
{
    return i >= 0 && i < kChannelCount;
}

QString unknownTemperature()
{
    return QStringLiteral("Неизв. темп.");
}

} // namespace

// The loop words are zeroed so that two headers never filled from a device compare equal in
// sameHeader.
LogMetaData::LogMetaData()
    : extendedArchive(false)
{
    returnTempChart[0] = returnTempChart[1] = 0;
    supplyEqualsSetMode[0] = supplyEqualsSetMode[1] = 0;
}

void LogMetaData::setStartTime(const QDateTime &t)
{
    startTime = t.isValid() ? t : QDateTime::currentDateTime();
}

bool LogMetaData::sameHeader(const LogMetaData &o) const
{
    return devInfo == o.devInfo && startTime == o.startTime
           && returnTempChart[0] == o.returnTempChart[0] && returnTempChart[1] == o.returnTempChart[1]
           && supplyEqualsSetMode[0] == o.supplyEqualsSetMode[0]
           && supplyEqualsSetMode[1] == o.supplyEqualsSetMode[1] && extendedArchive == o.extendedArchive;
}

bool LogMetaData::isTemperatureEnabled(int i) const
{
    // A null device enables every channel from 0 to 5.
    if (devInfo.isNull())
        return isChannel(i);
    // On Mirel 120, firmware 0 or 1 has only channel 0; later firmware has channels 0..2.
    if (devInfo.isMirel(120))
        return devInfo.firmware <= 1 ? i == 0 : (i >= 0 && i <= 2);
    if (devInfo.isMirel(25))
        return i == 0;

    const ProgramInfo pi = devInfo.loops();
    const int loopCount = pi.circuitCount();
    if (loopCount == 0)
        return isChannel(i);
    // k1 is read even for a one-loop program. The one-loop branches of model 110, both here and in
    // the names, test k1 rather than k0.
    const int k0 = pi.circuitType(0);
    const int k1 = pi.circuitType(1);
    // On Mirel 225, channels 0 and 1 are always present. Channel 2 is present only when loop 1 is
    // a heating loop.
    if (devInfo.isMirel(225))
        return i == 0 || i == 1 || (i == 2 && k1 == LoopKind::Heating);

    // An index outside 0..5 is reported and treated as absent.
    if (!isChannel(i)) {
        GEH_ASSERT(0);
        return false;
    }
    const int program = pi.type;
    // On Tavro 10, channels 2..5 depend only on the program number. For example, program 11
    // enables channels 2 and 3 (it is neither 14 nor 22) and also 4 and 5.
    if (devInfo.isTavro(10)) {
        switch (i) {
        case 0: return k0 == LoopKind::Heating;
        case 1: return true;
        case 2: return program != 14;
        case 3: return program != 22;
        default: return program == 11; // channels 4 and 5
        }
    }

    const bool m110 = devInfo.isTavro(110);
    // A one-loop model 110 program logs nothing when that loop is make-up or pumps; otherwise it
    // logs channels 0..2.
    if (m110 && loopCount == 1) {
        if (k1 == LoopKind::MakeUp || k1 == LoopKind::Pumps)
            return false;
        return i <= 2;
    }
    // Model 110 with two loops, models 20 and 210, the other drives.
    const bool waterLoop1 = k1 == LoopKind::HotWater || k1 == LoopKind::Heating;
    // Example: model 20 with one loop whose k1 is ventilation. Channels 0 and 1 are on; 2 is off
    // (not 110, one loop); 3 is on (ventilation); 4 is on (not 110); 5 is off (not 210).
    switch (i) {
    case 0:
    case 1:
        return true;
    case 2:
        return m110 || loopCount == 2;
    case 3:
        return m110 ? (loopCount == 2 && waterLoop1) : (loopCount == 2 || k1 == LoopKind::Ventilation);
    case 4:
        return !m110 || (loopCount == 2 && waterLoop1);
    default: // 5
        return devInfo.isTavro(210) && k1 != LoopKind::Ventilation;
    }
}

// Every pressure channel is reported as present, whatever the index.
bool LogMetaData::isPressureEnabled(int) const
{
    return true;
}

bool LogMetaData::isMirelPosEnabled(int i) const
{
    // Only channel 0, and only when the device reports a drive state.
    return i == 0 && devInfo.hasDriveState();
}

int LogMetaData::controlledTemperatureIndex(int loop) const
{
    // Mirel 25 is reported as an error, but the lookup still continues.
    if (devInfo.isMirel(25))
        geh::ErrorHandler::instance()->assertFailed(GEH_CONTEXT, QStringLiteral("!devInfo().isMirel(25)"));

    const ProgramInfo pi = devInfo.loops();
    const int kind = pi.circuitType(loop);
    const int program = pi.type;
    // Only hot-water, heating and ventilation loops regulate a temperature; every other kind gives
    // -1.
    if (kind != LoopKind::HotWater && kind != LoopKind::Heating && kind != LoopKind::Ventilation)
        return -1;
    if (devInfo.isTavro(10) && kind == LoopKind::Ventilation)
        return -1;
    if (devInfo.isMirel(120))
        return 0;

    // The heating chart regulates the return temperature, unless the loop
    // runs in the mode Тп=Тз.
    bool r = false;
    // r means the return temperature is regulated: the return-chart word is set and the Тп=Тз word
    // is clear. It applies only to heating loops 0 and 1, the two entries of the arrays.
    if (kind == LoopKind::Heating && (loop == 0 || loop == 1))
        r = returnTempChart[loop] != 0 && supplyEqualsSetMode[loop] == 0;

    if (devInfo.isMirel(225))
        return kind == LoopKind::Heating ? int(r) : 0;

    // Tavro 10 example: loop 1 with r gives channel 4, without r channel 2. Loop 0 under program
    // 24 always gives channel 2.
    if (devInfo.isTavro(10)) {
        if (loop == 0)
            return program == 24 ? 2 : (r ? 3 : 1);
        if (loop == 1)
            return r ? 4 : 2;
        return -1;
    }
    // Models other than 110: loop 0 gives channel 1 with r, else 0. Loop 1 gives 0 under program
    // 33, otherwise 3 with r, else 2.
    if (!devInfo.isTavro(110)) {
        if (loop == 0)
            return int(r);
        if (loop == 1)
            return program == 33 ? 0 : (r ? 3 : 2);
        return -1;
    }
    const bool water = kind == LoopKind::HotWater || kind == LoopKind::Heating;
    // On model 110, a ventilation loop regulates no channel.
    if (pi.circuitCount() == 1 || loop == 0)
        return water ? int(r) : -1;
    if (loop == 1)
        return water ? (r ? 4 : 3) : -1;
    return -1;
}

QString LogMetaData::pressureName(int i) const
{
    // Only the upper bound is checked. The name is i + 1, so 0 gives "P1".
    GEH_ASSERT(i < 2);
    return QStringLiteral("P%1").arg(i + 1);
}

QString LogMetaData::__temperatureName(int i) const
{
    // Mirel 120 firmware 1 names every channel Тг. For other firmware, an index beyond 2 is
    // reported and then handled by the code below.
    if (devInfo.isMirel(120)) {
        if (devInfo.firmware == 1)
            return QStringLiteral("Тг");
        switch (i) {
        case 0: return QStringLiteral("Тг");
        case 1: return QStringLiteral("То");
        case 2: return QStringLiteral("Тн");
        default: GEH_ASSERT(0); break;
        }
    }
    if (devInfo.isMirel(25)) {
        if (i == 0)
            return QStringLiteral("Регулируемая температура");
        GEH_ASSERT(0);
        return unknownTemperature();
    }

    const ProgramInfo pi = devInfo.loops();
    const int loopCount = pi.circuitCount();
    // A null device or a program with no loops gets numbered names, "T1" for channel 0.
    if (devInfo.isNull() || loopCount == 0)
        return QStringLiteral("T%1").arg(i + 1);

    const int k0 = pi.circuitType(0);
    const int k1 = pi.circuitType(1);
    if (devInfo.isMirel(225)) {
        switch (i) {
        // Channel 0 is the supply sensor Тс when loop 1 heats; otherwise it is Тг.
        case 0: return k1 == LoopKind::Heating ? QStringLiteral("Тс") : QStringLiteral("Тг");
        case 1: return QStringLiteral("То");
        case 2: return QStringLiteral("Тн");
        default: GEH_ASSERT(0); return unknownTemperature();
        }
    }

    const int p = pi.type;
    // Tavro 10 names follow the kind of loop 0 and the program number. Program 11 carries loop
    // digits 1 and 2 on its names.
    if (devInfo.isTavro(10)) {
        switch (i) {
        case 0:
            if (k0 == LoopKind::Heating)
                return p == 11 ? QStringLiteral("Тн1") : QStringLiteral("Тн");
            return QStringLiteral("Т1");
        case 1:
            if (k0 == LoopKind::Heating)
                return p == 11 ? QStringLiteral("Тс1") : QStringLiteral("Тс");
            if (k0 == LoopKind::HotWater)
                return p == 24 ? QStringLiteral("Тсет") : QStringLiteral("Тг1");
            return QStringLiteral("Т2");
        case 2:
            if (p == 11)
                return QStringLiteral("Тс2");
            if (p == 12 || p == 24)
                return QStringLiteral("Тг");
            if (p == 22)
                return QStringLiteral("Тг2");
            return QStringLiteral("Т3");
        case 3:
            if (p == 11)
                return QStringLiteral("То1");
            if (p == 12 || p == 22 || p == 24)
                return QStringLiteral("То");
            return QStringLiteral("Т4");
        case 4: return p == 11 ? QStringLiteral("То2") : QStringLiteral("Т5");
        case 5: return p == 11 ? QStringLiteral("Тн2") : QStringLiteral("Т6");
        default: GEH_ASSERT(0); return unknownTemperature();
        }
    }

    // Channels 0 and 1 belong to loop 0 and channels 2 and 3 to loop 1, each named by that loop's
    // kind. Channels 4 and 5 are fixed.
    if (devInfo.isTavro(20) || devInfo.isTavro(210)) {
        switch (i) {
        case 0:
            if (k0 == LoopKind::HotWater)
                return QStringLiteral("Тг1");
            if (k0 == LoopKind::Heating)
                return QStringLiteral("Тс1");
            if (k1 == LoopKind::Ventilation)
                return QStringLiteral("Тп");
            return QStringLiteral("Т1");
        case 1:
            if (k0 == LoopKind::HotWater || k0 == LoopKind::Heating)
                return QStringLiteral("То1");
            if (k1 == LoopKind::Ventilation)
                return QStringLiteral("То");
            return QStringLiteral("Т2");
        case 2:
            if (k1 == LoopKind::HotWater)
                return QStringLiteral("Тг2");
            if (k1 == LoopKind::Heating)
                return QStringLiteral("Тс2");
            return QStringLiteral("Т3");
        case 3:
            if (k1 == LoopKind::HotWater || k1 == LoopKind::Heating)
                return QStringLiteral("То2");
            if (k1 == LoopKind::Ventilation)
                return QStringLiteral("Тк");
            return QStringLiteral("Т4");
        case 4: return QStringLiteral("Тн");
        case 5: return QStringLiteral("Tдоб"); // the T is a Latin letter here
        default: GEH_ASSERT(0); return unknownTemperature();
        }
    }

    if (devInfo.isTavro(110)) {
        // A one-loop make-up or pump program has no named sensors.
        if (loopCount == 1 && (k1 == LoopKind::MakeUp || k1 == LoopKind::Pumps))
            return QStringLiteral("Т%1").arg(i + 1);
        switch (i) {
        case 0:
            // A one-loop program names channel 0 by k1, without a loop digit.
            if (loopCount == 1)
                return k1 == LoopKind::HotWater ? QStringLiteral("Тг") : QStringLiteral("Тс");
            return k0 == LoopKind::HotWater ? QStringLiteral("Тг1") : QStringLiteral("Тс1");
        case 1: return QStringLiteral("То1");
        case 2:
            if (loopCount == 1 && k1 == LoopKind::Heating)
                return QStringLiteral("Тн");
            return k0 == LoopKind::Heating ? QStringLiteral("Тн") : QStringLiteral("Тдоб");
        case 3:
            if (k1 == LoopKind::Heating)
                return QStringLiteral("Тс2");
            return k0 == LoopKind::Heating ? QStringLiteral("Тг") : QStringLiteral("Тг2");
        case 4: return QStringLiteral("То2");
        default: GEH_ASSERT(0); return unknownTemperature();
        }
    }

    // Models without named sensors (the drives of models 235 and 245, whose
    // program has a loop) get the numbered names.
    return QStringLiteral("T%1").arg(i + 1);
}

QString LogMetaData::loopTemperatureName(int i) const
{
    // A one-loop program drops a trailing loop digit from names longer than two characters: "Тг1"
    // becomes "Тг", while "Т1" stays as it is.
    QString name = __temperatureName(i);
    const int loopCount = devInfo.loops().circuitCount();
    if (loopCount == 1 && name.length() > 2 && (name.endsWith(QLatin1Char('1')) || name.endsWith(QLatin1Char('2'))))
        name.chop(1);

    // In the Тп=Тз mode, Тс2 follows loop 1's word and Тс1 follows loop 0's. A trimmed Тс in a
    // one-loop program takes either word.
    if (name == QStringLiteral("Тс2") && supplyEqualsSetMode[1] != 0)
        return QStringLiteral("Тп2");
    if (name == QStringLiteral("Тс1") && supplyEqualsSetMode[0] != 0)
        return QStringLiteral("Тп1");
    if (name == QStringLiteral("Тс") && loopCount == 1 && (supplyEqualsSetMode[0] != 0 || supplyEqualsSetMode[1] != 0))
        return QStringLiteral("Тп");
    return name;
}
