/*
 * Turns a failure code into readable failure texts for the device a log header describes.
 * buildList picks the model's table from the device description, and each table routine feeds rows
 * of flag number, condition and text to a ListBuilder, so the list follows row order, not flag
 * order. Controllers 110 and 210 instead use the sensor list followed by one loop list per defined
 * loop. FailureCode::isSetBitNo compares the texts of a single flag with those of the whole code.
 * mirelStateText maps a drive's state code to a valve state.
 */
#include "tavrocommon/device/failurelists.h"

#include "genTools/errorhandler.h"
#include "tavrocommon/device/logmetadata.h"
#include "tavrocommon/device/statepoint.h"

#include <QSet>

#include <initializer_list>

namespace {

// Appends text when flag n is set and the row's condition holds.
class ListBuilder {
public:
    // Keeps references to the code and the list, so it must not outlive either; every user here
    // keeps it local to one call.
    ListBuilder(const FailureCode &code, QStringList &list) : m_code(code), m_list(list) {}
    void add(int n, bool condition, const QString &text)
    {
        // A flag may have several rows with different conditions, so one set flag can yield no
        // text, one, or more. For example, in model10 flag 2 yields one of two texts depending on
        // circuitType(0).
        if (condition && m_code.isBitSet(n))
            m_list.append(text);
    }

private:
    const FailureCode &m_code;
    QStringList &m_list;
};

bool isOneOf(int v, std::initializer_list<int> values)
{
    for (int x : values)
        if (v == x)
            return true;
    return false;
}

const QString &batteryLowText()
{
    static const QString s = QStringLiteral("Разряд аккумулятора");
    return s;
}

const QString &batteryFailedText()
{
    static const QString s = QStringLiteral("Отказ аккумулятора (обрыв цепи аккумулятора)");
    return s;
}

void model10(ListBuilder &b, const DevInfo &info)
{
    const ProgramInfo pi = info.loops();
    const int k0 = pi.circuitType(0);
    const int k1 = pi.circuitType(1);
    const int p = info.program; // as the controller reports it
    // Programs 14 and 24 give flags 32 and 33 their pump texts. The return-water row of flag 32
    // excludes those programs, so flag 32 never yields both texts.
    const bool pumps = isOneOf(p, {14, 24});
    b.add(0, !isOneOf(p, {22, 24}), QStringLiteral("Отказ датчика температуры обратной воды"));
    b.add(1, !isOneOf(p, {22, 24}), QStringLiteral("Отказ датчика температуры наружного воздуха"));
    b.add(2, k0 == LoopKind::Heating, QStringLiteral("Отказ датчика температуры смеси контура 1"));
    b.add(2, k0 != LoopKind::Heating, QStringLiteral("Отказ датчика температуры горячей воды контура 1"));
    b.add(4, k0 == LoopKind::Heating, QStringLiteral("Отказ системы отопления контура 1"));
    b.add(6, true, QStringLiteral("Отказ питания термодатчиков"));
    b.add(7, true, QStringLiteral("Отказ таймера"));
    b.add(32, pumps, QStringLiteral("Отказ резервного насоса"));
    b.add(32, !isOneOf(p, {14, 24, 22}), QStringLiteral("Отказ датчика температуры обратной воды контура 2"));
    b.add(33, pumps, QStringLiteral("Отказ основного насоса"));
    b.add(34, k1 == LoopKind::Heating, QStringLiteral("Отказ датчика температуры смеси контура 2"));
    b.add(34, k1 != LoopKind::Heating && !pumps, QStringLiteral("Отказ датчика температуры горячей воды контура 2"));
    b.add(36, k1 == LoopKind::Heating, QStringLiteral("Отказ системы отопления контура 2"));
}

void model20(ListBuilder &b, const DevInfo &info)
{
    const ProgramInfo pi = info.loops();
    const int k0 = pi.circuitType(0);
    const int k1 = pi.circuitType(1);
    for (int loop = 0; loop < 2; ++loop) {
        const int k = pi.circuitType(loop);
        if (k == LoopKind::Undefined)
            continue;
        const int base = 32 * loop; // loop 0 in word 0, loop 1 in word 2
        // Make-up and pump loops regulate no temperature, so their sensor and temperature-limit
        // rows are off.
        const bool regulated = k != LoopKind::MakeUp && k != LoopKind::Pumps;
        auto add = [&](int bit, bool condition, const QString &text) {
            // For example, loop 1, bit 3 gives flag 35, which is bit 3 of word 2.
            b.add(base + bit, condition, withLoopNumber(text, info, loop));
        };
        add(1, true, QStringLiteral("Отказ насосов по защите от сухого хода%1"));
        add(3, true, QStringLiteral("Отказ основного насоса%1"));
        add(4, k == LoopKind::Heating, QStringLiteral("Отказ системы отопления%1"));
        add(5, true, QStringLiteral("Отказ резервного насоса%1"));
        add(0, regulated, QStringLiteral("Отказ датчика температуры обратной воды%1"));
        add(2, regulated, QStringLiteral("Отказ датчика регулируемой температуры%1"));
        add(6, regulated, QStringLiteral("Недопустимое превышение регулируемой температуры%1"));
        add(7, regulated, QStringLiteral("Недопустимое снижение регулируемой температуры%1"));
    }
    const bool vent = k0 == LoopKind::Ventilation || k1 == LoopKind::Ventilation;
    // Flags 16..23 in word 1 belong to the whole controller rather than a loop. The ventilation
    // rows apply when either loop is a ventilation loop.
    b.add(16, k0 != LoopKind::HotWater, QStringLiteral("Отказ датчика температуры наружного воздуха"));
    b.add(19, true, QStringLiteral("Отказ таймера"));
    b.add(17, vent, QStringLiteral("Защита от замораживания при Тп<Тп авар"));
    b.add(20, vent, QStringLiteral("Защита от замораживания при То<То мин"));
    b.add(21, vent, QStringLiteral("Защита от замораживания при Тк<Тк мин"));
    b.add(22, vent, QStringLiteral("Сработал датчик пожара"));
    b.add(23, vent, QStringLiteral("Засорение фильтра"));
}

void mirel25(ListBuilder &b)
{
    b.add(0, true, QStringLiteral("Неисправен датчик температуры"));
    b.add(2, true, QStringLiteral("Заклинивание"));
    b.add(5, true, QStringLiteral("Отказ двигателя"));
}

void mirel120(ListBuilder &b, bool battery, bool archive)
{
    // Archive records of this drive number their flags within 0..7, so the same failure sits on
    // another bit than in the current state. For example, battery failure is bit 7 in an archive
    // record and bit 15 otherwise.
    if (archive) {
        b.add(1, true, QStringLiteral("Отказ датчика температуры T1")); // Latin T
        b.add(5, true, QStringLiteral("Недопустимое превышение регулируемой температуры"));
        b.add(6, true, QStringLiteral("Недопустимое снижение регулируемой температуры"));
        b.add(7, battery, batteryFailedText());
        return;
    }
    b.add(0, true, QStringLiteral("Отказ таймера"));
    b.add(2, true, QStringLiteral("Отказ датчика температуры"));
    b.add(8, battery, batteryLowText());
    b.add(10, true, QStringLiteral("Недопустимое превышение регулируемой температуры"));
    b.add(11, true, QStringLiteral("Недопустимое снижение регулируемой температуры"));
    b.add(15, battery, batteryFailedText());
}

void mirel225(ListBuilder &b, const FailureCode &code, bool battery, bool archive)
{
    if (archive) {
        // The timer flag of an archive record stands alone in its word.
        b.add(0, code.words[0] == 1, QStringLiteral("Отказ таймера"));
        b.add(1, true, QStringLiteral("Отказ датчика температуры Т1"));
        b.add(2, true, QStringLiteral("Отказ датчика температуры Т2"));
        b.add(3, true, QStringLiteral("Отказ датчика температуры Т3"));
        b.add(4, true, QStringLiteral("Отказ отопления"));
        b.add(5, true, QStringLiteral("Недопустимое превышение регулируемой температуры"));
        b.add(6, true, QStringLiteral("Недопустимое снижение регулируемой температуры"));
        b.add(7, battery, batteryFailedText());
        return;
    }
    b.add(0, true, QStringLiteral("Отказ таймера"));
    b.add(2, true, QStringLiteral("Отказ датчика температуры Т1"));
    b.add(3, true, QStringLiteral("Отказ датчика температуры Т2"));
    b.add(4, true, QStringLiteral("Отказ датчика температуры Т3"));
    b.add(8, battery, batteryLowText());
    b.add(9, true, QStringLiteral("Отказ отопления"));
    b.add(10, true, QStringLiteral("Недопустимое превышение регулируемой температуры"));
    b.add(11, true, QStringLiteral("Недопустимое снижение регулируемой температуры"));
    b.add(15, battery, batteryFailedText());
}

void mirel235(ListBuilder &b, bool battery)
{
    // Bit 0 has no row here; the header ties it to battery supply.
    b.add(1, true, QStringLiteral("Отказ управления"));
    b.add(2, true, QStringLiteral("Заклинивание"));
    b.add(8, battery, batteryLowText());
    b.add(15, battery, batteryFailedText());
}

void mirel245(ListBuilder &b, bool battery)
{
    b.add(2, true, QStringLiteral("Неисправен датчик давления (перепада давления) P1")); // Latin P
    b.add(3, true, QStringLiteral("Неисправен датчик давления P2"));
    b.add(6, true, QStringLiteral("Заклинивание"));
    b.add(8, battery, batteryLowText());
    b.add(10, true, QStringLiteral("Недопустимое превышение регулируемого давления (перепада давления)"));
    b.add(11, true, QStringLiteral("Недопустимое снижение регулируемого давления (перепада давления)"));
    b.add(15, battery, batteryFailedText());
}

// The list of the header's model; false for a model without one.
bool buildList(const FailureCode &code, const LogMetaData &header, bool archive, QStringList &list)
{
    const DevInfo &info = header.devInfo;
    ListBuilder b(code, list);
    // Models are tested in this order and the first match wins. For an unlisted model the public
    // callers raise an assertion and go on with the list left empty.
    if (info.isTavro(10)) {
        model10(b, info);
    } else if (info.isTavro(20)) {
        model20(b, info);
    } else if (info.isMirel(25)) {
        mirel25(b);
    } else if (info.isMirel(120)) {
        mirel120(b, info.battery, archive);
    } else if (info.isMirel(225)) {
        mirel225(b, code, info.battery, archive);
    } else if (info.isMirel(235)) {
        mirel235(b, info.battery);
    } else if (info.isMirel(245)) {
        mirel245(b, info.battery);
    } else if (info.isTavro(110) || info.isTavro(210)) {
        const ProgramInfo pi = info.loops();
        list += errorsListMB_sensors(code, header);
        // Sensor texts come first, then those of loop 0 and loop 1; a loop of undefined kind adds
        // nothing. The archive flag plays no part for these controllers.
        if (!pi.circuitType(0).isUndefined())
            list += errorsListMB_loops(code, header, 0);
        if (!pi.circuitType(1).isUndefined())
            list += errorsListMB_loops(code, header, 1);
    } else {
        return false;
    }
    return true;
}

} // namespace

QStringList errorList(const FailureCode &code, const LogMetaData &header, bool archive)
{
    QStringList list;
    if (!buildList(code, header, archive, list))
        GEH_ASSERT(0);
    return list;
}

QString errorsText(const FailureCode &code, const LogMetaData &header, bool archive)
{
    QStringList list;
    if (!buildList(code, header, archive, list))
        GEH_ASSERT(0);
    return bulletList(list);
}

QStringList errorsListMB_loops(const FailureCode &code, const LogMetaData &header, int loop)
{
    QStringList list;
    // A loop other than 0 or 1 is reported and gives an empty list.
    if (!GEH_CHECK(loop == 0 || loop == 1))
        return list;
    const DevInfo &info = header.devInfo;
    const ProgramInfo pi = info.loops();
    const LoopKind k = pi.circuitType(loop);
    // An undefined loop is only reported; its rows still run below.
    if (k.isUndefined())
        geh::ErrorHandler::instance()->assertFailed(GEH_CONTEXT,
                                                    QStringLiteral("!info.loops()[loop].isUndefined()"));

    ListBuilder b(code, list);
    // Loop 0 reads word 0 and loop 1 reads word 1. For example, loop 1, bit 6 gives flag 22, which
    // is bit 6 of word 1.
    const int base = 16 * loop;
    // Pump rows are off only for a controller 110 with two loops.
    const bool pumps = !(info.isTavro(110) && pi.circuitCount() == 2);
    const bool regulated = k != LoopKind::MakeUp && k != LoopKind::Pumps;
    const bool vent = k == LoopKind::Ventilation;
    auto add = [&](int bit, bool condition, const QString &text) {
        b.add(base + bit, condition, withLoopNumber(text, info, loop));
    };
    add(5, pumps, QStringLiteral("Отказ насосов контура по защите от с.х.%1"));
    add(6, pumps, QStringLiteral("Отказ основного насоса%1"));
    add(7, pumps, QStringLiteral("Отказ резервного насоса%1"));
    add(9, k == LoopKind::Heating, QStringLiteral("Отказ отопления%1"));
    add(10, regulated, QStringLiteral("Недопустимое превышение регулируемой температуры%1"));
    add(11, regulated, QStringLiteral("Недопустимое снижение регулируемой температуры%1"));
    add(12, vent, QStringLiteral("Сработал датчик пожара%1"));
    add(13, vent, QStringLiteral("Засорение фильтра%1"));
    add(14, vent, QStringLiteral("Отказ вентилятора%1"));
    return list;
}

QStringList errorsListMB_sensors(const FailureCode &code, const LogMetaData &header)
{
    QStringList list;
    const DevInfo &info = header.devInfo;
    const ProgramInfo pi = info.loops();
    // With no loops there are no sensors to report.
    if (pi.circuitCount() == 0)
        return list;
    const int k0 = pi.circuitType(0);
    const int k1 = pi.circuitType(1);
    const bool m110 = info.isTavro(110);
    const bool m210 = info.isTavro(210);
    const bool oneLoop110 = m110 && pi.circuitCount() == 1;

    // Sensor numbers 1..5, in the order of their flags.
    QList<int> numbers;
    auto take = [&](int flag, int number) {
        if (code.isBitSet(flag))
            numbers.append(number);
    };
    // Each taken flag maps to a sensor number 1..5, kept in flag order. A 210 whose second loop is
    // ventilation reads flags 0, 1, 19 and 20 as sensors 1, 2, 4 and 5.
    if (m210 && k1 == LoopKind::Ventilation) {
        take(0, 1);
        take(1, 2);
        take(19, 4);
        take(20, 5);
    } else {
        if (k0 != LoopKind::Undefined) {
            take(0, 1);
            take(1, 2);
        }
        if (k1 != LoopKind::Undefined) {
            // A 110 with one loop numbers its sensors from 1: flags 18, 19 and 20 become sensors
            // 1, 2 and 3 instead of 3, 4 and 5.
            take(18, oneLoop110 ? 1 : 3);
            take(19, oneLoop110 ? 2 : 4);
        }
        take(m110 ? 20 : 4, oneLoop110 ? 3 : 5);
    }

    // The walk goes backwards so that removeAt does not shift entries still to be checked. Sensor
    // n is switched on or off by header slot n - 1.
    for (int i = numbers.size() - 1; i >= 0; --i)
        if (!header.isTemperatureEnabled(numbers.at(i) - 1))
            numbers.removeAt(i);

    QList<int> excluded;
    // Make-up or pump loops drop sensors 3 and 4, or sensors 1, 2 and 3 on a one-loop 110.
    // removeAll drops every copy of a number and ignores a number that is absent.
    if (pi.hasCircuitType(LoopKind::MakeUp) || pi.hasCircuitType(LoopKind::Pumps)) {
        if (oneLoop110)
            excluded << 1 << 2 << 3;
        else
            excluded << 3 << 4;
    }
    if (m110 && (k0 == LoopKind::Undefined || k0 == LoopKind::HotWater) && k1 == LoopKind::HotWater)
        excluded << 3;
    if (m210 && (k0 == LoopKind::HotWater || (k1 == LoopKind::HotWater && pi.circuitCount() == 1)))
        excluded << 5;
    for (int n : qAsConst(excluded))
        numbers.removeAll(n);

    for (int n : qAsConst(numbers)) {
        const QString name = header.loopTemperatureName(n - 1);
        // A two-character name whose second character is a digit gets no suffix. Any other name
        // follows the text in parentheses.
        const QString suffix = (name.length() == 2 && name.at(1).isDigit())
                                   ? QString()
                                   : QStringLiteral(" (") + name + QLatin1Char(')');
        // The T is a Latin letter here.
        list.append(QStringLiteral("Неисправен датчик температуры T%1%2").arg(n).arg(suffix));
    }
    return list;
}

QString mirelStateText(const StatePoint &point, const DevInfo &info)
{
    const quint16 state = quint16(point.stateCode);
    if (info.isMirel(25)) {
        // For Mirel 25, state 0 gives "-". Otherwise each listed bit that is set adds its text,
        // and the texts are joined by a plus and a line break; for example, bits 0 and 10 give two
        // lines.
        if (!(state & (1u << 10)) && state == 0)
            return QStringLiteral("-");
        static const struct {
            int bit;
            const char *text;
        } bits[] = {{0, "открыт"}, {1, "закрыт"}, {5, "открывается"}, {6, "закрывается"}, {10, "неисправен"}};
        QStringList texts;
        for (const auto &b : bits)
            if (state & (1u << b.bit))
                texts.append(QString::fromUtf8(b.text));
        return texts.join(QStringLiteral("+\n"));
    }
    if (info.isMirel(120)) {
        // Mirel 120 uses whole values: 1 and 2 have texts, and any other value gets the undefined
        // text.
        switch (point.stateCode) {
        case 1: return QStringLiteral("Открыт");
        case 2: return QStringLiteral("Закрыт");
        default: return QStringLiteral("<Неопределено>");
        }
    }
    // Any other model is reported as an assertion and gets a placeholder text.
    GEH_ASSERT(0);
    return QStringLiteral("<?}");
}

bool FailureCode::isSetBitNo(int i, const LogMetaData &header, bool archive) const
{
    if (i < 0 || i >= MAX_FLAG_COUNT) {
        geh::ErrorHandler::instance()->assertFailed(GEH_CONTEXT, QStringLiteral("i < MAX_FLAG_COUNT\ni=%1").arg(i));
        return false;
    }
    if (!isBitSet(i))
        return false;
    // A set flag counts only if every text it yields alone also appears for the whole code,
    // because some conditions read the whole code. For example, on a Mirel 225 archive record,
    // flag 0 alone gives words[0] = 1 and yields the timer text. With flag 1 also set, words[0] =
    // 3 turns that row off, so flag 0 does not count.
    const QStringList single = errorList(fromBitNo(i), header, archive);
    const QStringList all = errorList(*this, header, archive);
    const QSet<QString> allTexts(all.begin(), all.end());
    for (const QString &text : single)
        if (!allTexts.contains(text))
            return false;
    return true;
}
