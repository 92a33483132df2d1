/*
 * Turns a controller's reported program number and model into a program type, and from that into
 * the layout of its one or two regulation loops. A constant table keyed by type holds each type's
 * loop count, its name suffix and its loop kinds. Every query looks the type up there, so a type
 * with no row gives zero loops, undefined kinds and the "unknown" name. circuitType decides which
 * index a one-loop program occupies, and singularIndex, hasCircuitType and circuitsText all build
 * on it.
 */
#include "tavrocommon/device/programinfo.h"

#include "genTools/errorhandler.h"

#include <QRegularExpression>
#include <QStringList>

// The drive kind has a single text for both forms; Undefined and any value outside the enum give
// an empty string.
QString circuitName(int kind, bool shortName)
{
    switch (kind) {
    case LoopKind::HotWater: return shortName ? QStringLiteral("ГВС") : QStringLiteral("Горячее водоснабжение");
    case LoopKind::Heating: return shortName ? QStringLiteral("ОТП") : QStringLiteral("Отопление");
    case LoopKind::MakeUp: return shortName ? QStringLiteral("ПДП") : QStringLiteral("Подпитка");
    case LoopKind::Pumps: return shortName ? QStringLiteral("АВР") : QStringLiteral("Насосы (АВР)");
    case LoopKind::Ventilation: return shortName ? QStringLiteral("ВЕНТ") : QStringLiteral("Вентиляция");
    case LoopKind::Drive: return QStringLiteral("Электропривод");
    default: return QString();
    }
}

namespace {

struct TypeRow {
    int type;
    int loops;
    const char *namePart;
    int loop0; // kinds of a two-loop type; for one-loop types loop0 is the
    int loop1; // kind and loop1 is unused (the loop's index is chosen apart)
};

// findType scans this table linearly and returns the first match, so a repeated type would hide
// its later row; ProgramUnknown has no row.
const TypeRow kTypes[] = {
    {tavro::Otp, 1, "(ОТП)", LoopKind::Heating, 0},
    {tavro::OtpOtp, 2, "(ОТП + ОТП)", LoopKind::Heating, LoopKind::Heating},
    {tavro::OtpGvs, 2, "(ОТП + ГВС)", LoopKind::Heating, LoopKind::HotWater},
    {tavro::OtpPdp, 2, "(ОТП + ПДП)", LoopKind::Heating, LoopKind::MakeUp},
    {tavro::OtpAvr, 2, "(ОТП + АВР)", LoopKind::Heating, LoopKind::Pumps},
    {tavro::Gvs, 1, "(ГВС)", LoopKind::HotWater, 0},
    {tavro::GvsGvs, 2, "(ГВС + ГВС)", LoopKind::HotWater, LoopKind::HotWater},
    {tavro::GvsPdp, 2, "(ГВС + ПДП)", LoopKind::HotWater, LoopKind::MakeUp},
    {tavro::GvsAvr, 2, "(ГВС + АВР)", LoopKind::HotWater, LoopKind::Pumps},
    {tavro::Vent, 1, "(ВЕНТ)", LoopKind::Ventilation, 0},
    {tavro::Pdp, 1, "(ПДП)", LoopKind::MakeUp, 0},
    {tavro::Avr, 1, "(АВР)", LoopKind::Pumps, 0},
    {tavro::DriveProgram, 1, "Без номера", LoopKind::Drive, 0},
};

// Returns a pointer into the static table, which lives for the whole program, or null when the
// type has no row.
const TypeRow *findType(int type)
{
    for (const TypeRow &r : kTypes)
        if (r.type == type)
            return &r;
    return nullptr;
}

} // namespace

// For every model but 10 the reported number already is the ProgramType value, e.g. model 110 with
// number 12 gives OtpGvs. Model 10 is remapped instead, e.g. its 14 becomes Otp, and an unlisted
// number becomes ProgramUnknown.
ProgramInfo::ProgramInfo(int model_, int number_) : type(number_), number(number_), model(model_)
{
    if (model == 10) {
        switch (number) {
        case 11: type = tavro::OtpOtp; break;
        case 12: type = tavro::OtpGvs; break;
        case 14: type = tavro::Otp; break;
        case 22: type = tavro::GvsGvs; break;
        case 24: type = tavro::Gvs; break;
        case 33: type = tavro::Vent; break;
        default: type = tavro::ProgramUnknown; break;
        }
    }
}

int ProgramInfo::circuitCount() const
{
    const TypeRow *r = findType(type);
    return r ? r->loops : 0;
}

LoopKind ProgramInfo::circuitType(int i) const
{
    const TypeRow *r = findType(type);
    if (!r)
        return LoopKind::Undefined;
    // For two-loop types, index 0 gives loop0 and any other index gives loop1.
    if (r->loops == 2)
        return i == 0 ? r->loop0 : r->loop1;
    // Ventilation always runs in loop 1; other one-loop programs sit in loop 1
    // on the drives and on a one-loop Tavro 110, in loop 0 elsewhere.
    int s = 0;
    if (type == tavro::Vent)
        s = 1;
    else if ((model == 110 && r->loops == 1) || model == 120 || model == 225 || model == 235 || model == 245)
        s = 1;
    // Any nonzero index counts as 1. For example, Vent on any model has s = 1, so circuitType(0)
    // is Undefined and circuitType(1) is Ventilation; Gvs on model 20 has s = 0, so circuitType(0)
    // is HotWater and circuitType(1) is Undefined.
    const int idx = (i == 0) ? 0 : 1;
    return idx == s ? r->loop0 : LoopKind::Undefined;
}

bool ProgramInfo::hasCircuitType(LoopKind k) const
{
    // Only indexes 0 and 1 are checked, compared as plain ints.
    return int(circuitType(0)) == int(k) || int(circuitType(1)) == int(k);
}

int ProgramInfo::singularIndex() const
{
    if (circuitCount() >= 2)
        geh::ErrorHandler::instance()->assertFailed(GEH_CONTEXT, QStringLiteral("count() < 2"));
    // Reports a two-loop program through the error handler but still answers. A type with no row
    // also yields 1, because circuitType(0) is Undefined for it.
    return circuitType(0).isUndefined() ? 1 : 0;
}

QString ProgramInfo::programName(bool full) const
{
    if (!full) {
        // The expression is compiled once and is not anchored: two digits, a space, then the
        // bracketed text is captured, e.g. "12 (ОТП + ГВС)" gives "ОТП + ГВС". The drive name and
        // the unknown-type text have no two digits before their bracket, so they reach the
        // assertion and give an empty string.
        static const QRegularExpression r(QStringLiteral("\\d\\d\\s\\((.+)\\)"));
        const QRegularExpressionMatch m = r.match(programName(true));
        if (!m.hasMatch()) {
            geh::ErrorHandler::instance()->assertFailed(GEH_CONTEXT,
                                                        QStringLiteral("r.indexIn(programName()) != -1"));
            return QString();
        }
        return m.captured(1);
    }
    const TypeRow *r = findType(type);
    if (!r)
        return QStringLiteral("Номер программы не задан (неизвестное значение: %1)").arg(type);
    if (r->type == tavro::DriveProgram)
        return QString::fromUtf8(r->namePart);
    // Uses the reported number, not the type, so a model 10 device shows its own number, e.g.
    // number 24 gives "24 (ГВС)".
    return QString::number(number) + QLatin1Char(' ') + QString::fromUtf8(r->namePart);
}

QString ProgramInfo::circuitsText() const
{
    QStringList parts;
    // Joins the short names of the defined loops in index order, e.g. OtpGvs gives "ОТП + ГВС"; a
    // type with no row gives an empty string.
    for (int i = 0; i < 2; ++i) {
        const LoopKind k = circuitType(i);
        if (!k.isUndefined())
            parts << circuitName(k, true);
    }
    return parts.join(QStringLiteral(" + "));
}
