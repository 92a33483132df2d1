/*
 * Implements the device identity value: construction and comparison, the display name, the table
 * of supported models and their programs, the family, model and firmware tests, the capability
 * predicates built on them, and the stream form. The model code 125 is folded to 120 by the
 * constructor and by the stream read. Only name() shows it as 125 again, and only isMirel(125)
 * matches it. The predicates read only the stored fields and, through loops(), the ProgramInfo
 * built from model and program, so they answer meaningfully only once identification has filled
 * those in.
 */
#include "tavrocommon/device/devinfo.h"

#include "genTools/errorhandler.h"
#include "guiTools/smartsettings.h"
#include "tavrocommon/device/graphtype.h"
#include "tavrocommon/device/smartdatastream.h"

#include <QDataStream>

namespace {

// Folds the model code 125 into 120, so both codes compare equal once stored; for example 125
// gives 120 and 210 stays 210.
int storedModel(int model)
{
    return model == 125 ? 120 : model;
}

} // namespace

// Model and firmware are narrowed to quint8, so values above 255 wrap; the model passes through
// storedModel before narrowing.
DevInfo::DevInfo(int family_, int model_, int firmware_, int program_, bool battery_)
    : family(family_), model(quint8(storedModel(model_))), firmware(quint8(firmware_)), program(program_),
      battery(battery_)
{
}

// Assigning a default-constructed value resets every field to its member initialiser: NoFamily,
// zero model, firmware and program, no battery.
void DevInfo::clear()
{
    *this = DevInfo();
}

bool DevInfo::operator==(const DevInfo &o) const
{
    return family == o.family && model == o.model && firmware == o.firmware && program == o.program
           && battery == o.battery;
}

// An unknown family, model 0 or firmware 0 gives the fixed unknown-device text. The Mirel 25 name
// never carries the firmware, even when the format asks for it. Example: Mirel, model 120,
// firmware 6 with format "V" gives "Mirel-125 вер.6".
QString DevInfo::name(const QString &format) const
{
    if (family == NoFamily || model == 0 || firmware == 0)
        return QStringLiteral("Неизвестное устройство");
    if (family == Mirel && model == 25)
        return QStringLiteral("Mirel-25");
    // Any other family reports a failed assertion but still goes on, and is named with the Mirel
    // prefix.
    if (family != Mirel && family != Tavro)
        geh::ErrorHandler::instance()->assertFailed(GEH_CONTEXT, QStringLiteral("isMirel() || isTavro()"));
    const QString prefix = family == Tavro ? QStringLiteral("Tavro") : QStringLiteral("Mirel");
    const int shown = model == 120 ? 125 : model;
    QString text = QStringLiteral("%1-%2").arg(prefix).arg(shown);
    if (format.contains(QLatin1Char('V')))
        text += QStringLiteral(" вер.%1").arg(firmware);
    return text;
}

// Only a Tavro 210 is touched. Firmware 232 always becomes 5, and 4 becomes 5 only when the global
// advanced setting is on; any other firmware stays.
void DevInfo::applyVersionAliases()
{
    if (family != Tavro || model != 210)
        return;
    if (firmware == 232)
        firmware = 5;
    if (firmware == 4
        && SmartSettings(SmartSettings::Global).value(QStringLiteral("Advanced/Tavro210v4_as_v5"), false).toBool())
        firmware = 5;
}

QList<DevInfo> DevInfo::supportedModels()
{
    // Built on first use; the initialisation of a function-local static is
    // thread-safe, and every caller gets its own copy.
    static const QList<DevInfo> table{
        DevInfo(Tavro, 10, 2, 0, false),  DevInfo(Tavro, 20, 1, 0, false),  DevInfo(Tavro, 110, 9, 0, false),
        DevInfo(Tavro, 210, 10, 0, false), DevInfo(Mirel, 25, 1, 0, false),  DevInfo(Mirel, 120, 6, 0, false),
        DevInfo(Mirel, 225, 6, 0, false), DevInfo(Mirel, 235, 10, 0, false), DevInfo(Mirel, 245, 12, 0, false),
    };
    return table;
}

// The program list depends on the model code alone, not the family. An unlisted model asserts and
// yields an empty list.
QList<ProgramInfo> DevInfo::supportedPrograms() const
{
    QList<int> numbers;
    switch (model) {
    case 10: numbers = {11, 12, 14, 22, 24}; break;
    case 20:
    case 210: numbers = {10, 11, 12, 14, 15, 20, 22, 24, 25, 33}; break;
    case 25:
    case 235:
    case 245: numbers = {99}; break;
    case 110: numbers = {10, 11, 12, 20, 22, 40, 50}; break;
    case 120: numbers = {20}; break;
    case 225: numbers = {10, 20}; break;
    default: GEH_ASSERT(0); return {};
    }
    QList<ProgramInfo> result;
    for (int n : qAsConst(numbers))
        result << ProgramInfo(model, n);
    return result;
}

// Matches on family and model only; firmware and program play no part.
bool DevInfo::isSupportedModel() const
{
    const QList<DevInfo> table = supportedModels();
    for (const DevInfo &row : table)
        if (row.family == family && row.model == model)
            return true;
    return false;
}

// Firmware up to the row's highest supported value passes; for example a Tavro 210 with firmware
// 11 fails against the row's 10. A model missing from the table asserts and counts as unsupported.
bool DevInfo::isSupportedVersion() const
{
    const QList<DevInfo> table = supportedModels();
    for (const DevInfo &row : table)
        if (row.family == family && row.model == model)
            return row.firmware >= firmware;
    GEH_ASSERT(0);
    return false;
}

// The model argument is checked against the Tavro model codes (0 allowed); a failed check is
// reported but the test still answers. For example isTavro(210, 5) holds only for a Tavro 210 with
// firmware exactly 5.
bool DevInfo::isTavro(int model_, int firmware_) const
{
    if (!(model_ == 0 || model_ == 10 || model_ == 20 || model_ == 110 || model_ == 210))
        geh::ErrorHandler::instance()->assertFailed(
            GEH_CONTEXT, QStringLiteral("model == 0 || model == 10 || model == 20 || model == 110 || model == 210\n")
                             + QString::number(model_));
    return family == Tavro && (model_ == 0 || model_ == model) && (firmware_ == 0 || firmware_ == firmware);
}

// Strictly below v: isTavroBelow(210, 2) holds for firmware 1 but not for 2.
bool DevInfo::isTavroBelow(int model_, int v) const
{
    return isTavro(model_) && firmware < v;
}

// Because 125 is never stored, asking for model 125 matches a stored 120.
bool DevInfo::isMirel(int model_) const
{
    return family == Mirel && (model_ == 0 || model_ == model || (model_ == 125 && model == 120));
}

bool DevInfo::isMirelAtLeast(int model_, int v) const
{
    return isMirel(model_) && firmware >= v;
}

// Being static, it can be asked before an object exists. It accepts 125 as well as 120, and Mirel
// 225 only above firmware 5.
bool DevInfo::canHaveBattery(int family_, int model_, int firmware_)
{
    return family_ == Mirel
           && ((model_ == 225 && firmware_ > 5) || model_ == 235 || model_ == 245 || model_ == 125 || model_ == 120);
}

// Models 10 and 110 count as standard only with a single-circuit program; other Tavro models
// always do.
bool DevInfo::isStd() const
{
    return isTavro() && ((model != 10 && model != 110) || loops().circuitCount() == 1);
}

bool DevInfo::hasTemperatureChart() const
{
    return (isTavro(110) || (family == Tavro && model == 210) || (family == Mirel && model == 225)) && firmware > 5;
}

bool DevInfo::hasTemperatureArchive() const
{
    return isTavro() || (family == Mirel && model == 225) || isMirelAtLeast(120, 2);
}

bool DevInfo::isNotMirel25() const
{
    return family != Mirel || model != 25;
}

bool DevInfo::hasExtendedArchive() const
{
    // Needs the temperature archive and, among Mirel models, 120 from firmware 2 or 225 from
    // firmware 1; a Tavro never qualifies, since the Mirel tests fail for it.
    return hasTemperatureArchive() && (isMirelAtLeast(120, 2) || isMirelAtLeast(225, 1));
}

bool DevInfo::hasDriveState() const
{
    // Mirel 235 and 245 at any firmware, and Mirel 225 from firmware 6 on.
    return (family == Mirel && (model == 235 || model == 245)) || isMirelAtLeast(225, 6);
}

bool DevInfo::hasDriveSettings() const
{
    return hasDriveState();
}

bool DevInfo::hasDriveControl() const
{
    // Of the drive-state models, only Mirel 225 (firmware 6 and up) gets drive control.
    return hasDriveSettings() && family == Mirel && model == 225;
}

bool DevInfo::hasPumpsGroup() const
{
    return family != Mirel && !isTavro(10) && (!isTavro(110) || loops().circuitCount() == 1);
}

bool DevInfo::hasPumpRunSensor(int i) const
{
    if (!hasPumpsGroup())
        return false;
    const ProgramInfo p = loops();
    const int k = p.circuitType(i);
    // Every circuit other than make-up has the sensor. A make-up circuit has it only on a Tavro
    // 210 above firmware 7 when it is circuit 1, or on a Tavro 110 from firmware 7.
    return k != LoopKind::MakeUp
           || (family == Tavro && model == 210 && firmware > 7 && i == 1 && p.circuitType(1) == LoopKind::MakeUp)
           || (isTavro(110) && firmware >= 7 && k == LoopKind::MakeUp);
}

bool DevInfo::hasReturnLimit(int i) const
{
    return !isTavro(10) && !(family == Mirel && model == 120) && loops().circuitType(i) == LoopKind::HotWater;
}

bool DevInfo::hasReturnLimitTgMin(int i) const
{
    // On top of hasReturnLimit: never on Mirel 225, not on Tavro 110 above firmware 5, and on
    // Tavro 210 only up to firmware 6.
    return hasReturnLimit(i) && !(family == Mirel && model == 225) && !(isTavro(110) && firmware > 5)
           && (!(family == Tavro && model == 210) || firmware <= 6);
}

bool DevInfo::hasGraphType(const GraphType &g) const
{
    // Temperature charts are hidden only for Mirel 235 and 245; an unknown graph id asserts and
    // yields false.
    switch (g.id) {
    case GraphType::Temperatures: return family != Mirel || (model != 235 && model != 245);
    case GraphType::Pressures: return (family == Tavro && model == 210) || (family == Mirel && model == 245);
    case GraphType::MirelPosition: return hasDriveState();
    case GraphType::Failures: return true;
    default: GEH_ASSERT(0); return false;
    }
}

QDataStream &operator<<(QDataStream &s, const DevInfo &info)
{
    // Field order and widths must match operator>>. Model and firmware go out as signed 8-bit
    // values, so codes above 127 are written negative.
    return s << qint32(info.family) << qint8(info.model) << qint8(info.firmware) << qint32(info.program)
             << qint32(info.battery ? 1 : 0);
}

QDataStream &operator>>(QDataStream &s, DevInfo &info)
{
    qint32 family = 0, program = 0, battery = 0;
    qint8 model = 0, firmware = 0;
    // The battery field is read only from a SmartDataStream of a device list newer than version 1
    // or an archive newer than version 3; a plain QDataStream never reads it.
    s >> family >> model >> firmware >> program;
    // Only the newer device lists and archives carry the battery field.
    bool hasBattery = false;
    if (const SmartDataStream *ss = SmartDataStream::from(s))
        hasBattery = ss->isKindNewerThan(SmartDataStream::DeviceListFile, 1)
                     || ss->isKindNewerThan(SmartDataStream::ArchiveFile, 3);
    if (hasBattery)
        s >> battery;
    info.family = family;
    // The signed byte goes back through quint8 before the 125 fold, so model 210, written as -46,
    // reads back as 210.
    info.model = quint8(storedModel(quint8(model)));
    info.firmware = quint8(firmware);
    info.program = program;
    info.battery = battery != 0;
    return s;
}
