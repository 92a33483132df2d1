/*
 * Holds the fixed table of group operations and builds the edit box for each one. all() builds the
 * table once, list() filters it by loop kind in table order, and findByType() looks one up by id.
 * templateInfo() and templateLoopNo() describe the device a box is built for when no real device
 * is given. Both public createGroupBox overloads end in the private one, which picks the box class
 * by type; they differ only in the loop number the chart box gets.
 */
#include "tavroplus/groupoperation.h"

#include "tavroplus/pages/adjustmentgb.h"
#include "tavroplus/pages/deltagb.h"
#include "tavroplus/pages/disinfectiongb.h"
#include "tavroplus/pages/fanboundariesgb.h"
#include "tavroplus/pages/fanheatgb.h"
#include "tavroplus/pages/modegb.h"
#include "tavroplus/pages/pumpsgb.h"
#include "tavroplus/pages/reversegb.h"
#include "tavroplus/pages/singleparamgb.h"
#include "tavroplus/pages/tempchartgb.h"
#include "tavroplus/pages/wttgb.h"

#include "tavrocommon/device/devinfo.h"
#include "tavrocommon/device/programinfo.h"

#include "genTools/errorhandler.h"

namespace {

// Builds one table row; the loop kinds become the set that list() tests, so a repeated kind counts
// once.
GroupOperation op(int type, const char *name, std::initializer_list<int> kinds)
{
    GroupOperation o;
    o.type = type;
    o.name = QString::fromUtf8(name);
    o.loopKinds = QSet<int>(kinds);
    return o;
}

} // namespace

// Table order is the order list() returns, not id order: ids 9 and 10 come before 8.
const QList<GroupOperation> &GroupOperation::all()
{
    // Filled once, on first use (a function-local static is thread-safe).
    static const QList<GroupOperation> list{
        op(1, "Режим", {1, 2, 5}),
        op(2, "Настройка", {1, 2, 5}),
        op(3, "Аварийное отклонение", {1, 2, 5}),
        op(4, "Недельный график", {1, 2, 5}),
        op(5, "Насосы", {1, 2, 5}),
        op(6, "Дезинфекция", {1}),
        op(7, "Ограничение То", {1}),
        op(9, "Температуры", {5}),
        op(10, "Прогрев", {5}),
        op(8, "Температурный график", {2, 5}),
        op(11, "Температура снижения нед. графика ОТП, Тсн1", {2}),
        op(12, "Температура снижения нед. графика ОТП, Тсн2", {2}),
        op(13, "Температура воды нед. графика ГВС, Тг1", {1}),
        op(14, "Температура воды нед. графика ГВС, Тг2", {1}),
    };
    return list;
}

// Keeps the rows whose kind set holds the loop kind; for kind 2 that gives ids 1 to 5, 8, 11 and
// 12, in that order. Each row's verdict is logged as a warning.
QList<GroupOperation> GroupOperation::list(int loopKind)
{
    const QString loop = circuitName(loopKind, true);
    GEH_WARNING(QStringLiteral("==== list for loop %1").arg(loop), QString());
    QList<GroupOperation> result;
    for (const GroupOperation &o : all()) {
        const bool fits = o.loopKinds.contains(loopKind);
        GEH_WARNING(QStringLiteral("%1%2 to %3")
                        .arg(o.name, fits ? QStringLiteral(" appliable") : QStringLiteral(" NOT appliable"), loop),
                    QString());
        if (fits)
            result.append(o);
    }
    return result;
}

bool GroupOperation::appliesTo(const DevInfo &info) const
{
    // Only the pumps operation depends on the device; every other id gives true.
    if (type == 5)
        return info.hasPumpsGroup();
    return true;
}

GroupOperation GroupOperation::findByType(int type)
{
    // Linear scan; the first row with the id wins.
    for (const GroupOperation &o : all()) {
        if (o.type == type)
            return o;
    }
    // An unknown id, 0 included, asserts and returns a default row whose type 0 makes isNull()
    // true.
    GEH_ASSERT(0);
    return GroupOperation();
}

DevInfo GroupOperation::templateInfo(int loopKind)
{
    int programNo = 0;
    switch (loopKind) {
    case LoopKind::HotWater: programNo = tavro::GvsGvs; break;
    case LoopKind::Heating: programNo = tavro::OtpOtp; break;
    case LoopKind::MakeUp: programNo = tavro::Pdp; break;
    case LoopKind::Pumps: programNo = tavro::Avr; break;
    case LoopKind::Ventilation: programNo = tavro::Vent; break;
    default: break;
    }
    // A kind outside the five cases leaves program 0, which asserts; the identification is still
    // built with it.
    GEH_ASSERT(programNo);
    return DevInfo(DevInfo::Tavro, 210, 3, programNo, false);
}

int GroupOperation::templateLoopNo(int loopKind)
{
    return loopKind == LoopKind::Ventilation ? 2 : 1;
}

BaseGB *GroupOperation::createGroupBox(int loopKind, QWidget *parent) const
{
    // The template's chart box is the one of loop number 1 whatever the kind.
    return createGroupBox(templateInfo(loopKind), loopKind, templateLoopNo(loopKind), parent, 1);
}

BaseGB *GroupOperation::createGroupBox(const DevInfo &info, int loopKind, int loopNo, QWidget *parent) const
{
    // For a real device the chart box takes the same loop number as the other boxes.
    return createGroupBox(info, loopKind, loopNo, parent, loopNo);
}

BaseGB *GroupOperation::createGroupBox(const DevInfo &info, int loopKind, int loopNo, QWidget *parent,
                                       int chartLoopNo) const
{
    // Ids 3, 9 and 10 build their boxes from the parent alone and ignore the device; ids 11 to 14
    // build one-variable boxes titled with the operation's name.
    switch (type) {
    case 1: return new ModeGB(loopKind, info, parent);
    case 2: return new AdjustmentGB(loopKind, info, parent);
    case 3: return new DeltaGB(parent);
    case 4: return new WttGB(loopNo, info, parent, QString());
    case 5: return new PumpsGB(loopNo, info, parent);
    case 6: return new DisinfectionGB(loopNo, info, parent);
    case 7: return new ReverseGB(loopNo, info, parent);
    case 8: return new TempChartGB(info, chartLoopNo, parent);
    case 9: return new FanBoundariesGB(parent);
    case 10: return new FanHeatGB(parent);
    case 11: return new SingleParamGB(parent, 26, name, 0, 10, 0);
    case 12: return new SingleParamGB(parent, 27, name, 0, 10, 0);
    case 13: return new SingleParamGB(parent, 26, name, 0, 99, 50);
    case 14: return new SingleParamGB(parent, 27, name, 0, 99, 50);
    default: break;
    }
    // An id outside 1 to 14 asserts and gives no box; the dialog checks for null.
    GEH_ASSERT(0);
    return nullptr;
}
