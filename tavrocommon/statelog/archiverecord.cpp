// Decoders of archive records, the demo sample generator and the dating of
// archive points: the StatePoint operations that turn device data into points.

#include "tavrocommon/device/devinfo.h"
#include "tavrocommon/device/logmetadata.h"
#include "tavrocommon/device/qdevice.h"
#include "tavrocommon/device/statepoint.h"
#include "tavrocommon/statelog/demosettemperature.h"

#include "genTools/errorhandler.h"
#include "guiTools/modalboxes.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QStringList>

namespace {

int rnd()
{
    // The top bit is masked off so the value is never negative and every % below stays within its
    // range.
    return int(QRandomGenerator::global()->generate() & 0x7fffffff);
}

quint8 hiByte(quint16 w)
{
    return quint8(w >> 8);
}

quint8 loByte(quint16 w)
{
    return quint8(w & 0xFF);
}

double signedByte(quint8 b)
{
    // The byte is two's complement: 0xF6 gives -10.
    return double(qint8(b));
}

// A point with no time and no values, every other field 0.
void clearPoint(StatePoint &p)
{
    p.reset();
    p.clearTime();
}

// The step of a demo value: mostly none, now and then -1, 0 or +1.
int demoStep()
{
    // A step happens one time in five, and then it is -1, 0 or +1 with equal chance.
    return rnd() % 5 == 0 ? rnd() % 3 - 1 : 0;
}

} // namespace

StatePoint StatePoint::fromMbRecord(const quint16 r[5], const DevInfo &info)
{
    StatePoint p;
    clearPoint(p);
    // A first word of 0xFFFF marks the end of the archive. readModbus stops at day 254.
    if (r[0] == 0xFFFF) {
        p.day = 254;
        return p;
    }
    // 0x2A5E decodes as minute 0x1E = 30 and hour 0x0A = 10. The day is bits 6 and 7 (1) plus 4
    // times bits 13 to 15 (1), which gives 5.
    p.minute = quint8(r[0] & 0x3F);
    p.hour = quint8((r[0] >> 8) & 0x1F);
    p.day = quint8(((r[0] >> 6) & 0x3) + 4 * ((r[0] >> 13) & 0x7));
    if (p.minute > 59 || p.hour > 23 || p.day == 0 || p.day > 31)
        p.day = 255;

    const bool oneLoop110 = info.isTavro(110) && info.loops().circuitCount() == 1;
    const bool twoLoop110 = info.isTavro(110) && info.loops().circuitCount() == 2;
    // These three-channel layouts take hi(r2), lo(r2) and hi(r3), and leave r[1] unused.
    if (info.isMirel(225) || info.isMirelAtLeast(120, 2) || oneLoop110) {
        p.t[0] = signedByte(hiByte(r[2]));
        p.t[1] = signedByte(loByte(r[2]));
        p.t[2] = signedByte(hiByte(r[3]));
    } else if (twoLoop110) {
        p.t[0] = signedByte(hiByte(r[1]));
        p.t[1] = signedByte(loByte(r[1]));
        p.t[2] = signedByte(hiByte(r[3]));
        p.t[3] = signedByte(hiByte(r[2]));
        p.t[4] = signedByte(loByte(r[2]));
        p.t[5] = signedByte(loByte(r[3]));
    } else {
        p.t[0] = signedByte(hiByte(r[1]));
        p.t[1] = signedByte(loByte(r[1]));
        p.t[2] = signedByte(hiByte(r[2]));
        p.t[3] = signedByte(loByte(r[2]));
        p.t[4] = signedByte(hiByte(r[3]));
        p.t[5] = signedByte(loByte(r[3]));
    }
    // Each pressure is one byte in hundredths: 150 gives 1.50.
    p.p[0] = hiByte(r[4]) / 100.0;
    p.p[1] = loByte(r[4]) / 100.0;
    p.failure = fromMbArchive(r, info);
    return p;
}

FailureCode StatePoint::fromMbArchive(const quint16 r[5], const DevInfo &info)
{
    FailureCode f;
    // A device without an extended archive gets a default FailureCode.
    if (!info.hasExtendedArchive())
        return f;
    if (info.isMirel(120) || info.isMirel(225)) {
        // Mirel 120 and 225 keep their failure word in the low byte of r[3].
        f.words[0] = loByte(r[3]);
        return f;
    }
    GEH_ASSERT(0);
    return f;
}

StatePoint::StatePoint(const DevInfo &info, const QByteArray &line)
{
    clearPoint(*this);
    GEH_ASSERT(info.model == 10 || info.model == 20);
    // The day is 255 until the line has fully parsed, so every early return yields a point that
    // readOrvex rejects.
    day = 255;

    QList<int> numbers;
    for (const QByteArray &field : line.split('\t')) {
        if (field.isEmpty())
            continue;
        bool ok = false;
        const int n = field.toInt(&ok, 10);
        if (!ok)
            return;
        numbers.append(n);
    }
    // Eight numbers are needed: day, hour and minute plus at least five values.
    if (numbers.count() < 8) {
        GEH_SET_LAST_ERROR(QStringLiteral("Недостаточно чисел в строке"), QString::number(numbers.count()));
        GEH_SHOW_LAST_ERROR();
        return;
    }
    minute = quint8(numbers.at(2) & 0xFF);
    hour = quint8(numbers.at(1) & 0xFF);
    day = quint8(numbers.at(0) & 0xFF);
    if (minute >= 60 || hour > 23)
        day = 255;
    else if (day == 0 || day > 31)
        day = 255;

    // The values start at the fourth number.
    const QVector<double> v = fromOvxArchive(numbers.mid(3), info);
    for (int i = 0; i < TEMPERATURE_MAX_COUNT; ++i)
        t[i] = v.at(i);
    for (int i = 0; i < PRESSURE_MAX_COUNT; ++i)
        p[i] = v.at(TEMPERATURE_MAX_COUNT + i);
}

QVector<double> StatePoint::fromOvxArchive(const QList<int> &numbers, const DevInfo &info)
{
    // Every value starts as NoValue, so a line with fewer numbers, or a model outside both
    // branches, leaves the rest without a value.
    QVector<double> v(TEMPERATURE_MAX_COUNT + PRESSURE_MAX_COUNT, NoValue);
    GEH_ASSERT(info.model == 10 || info.model == 20);
    if (info.isTavro(20)) {
        // Tavro 20 takes its first five numbers in order.
        for (int i = 0; i < 5 && i < numbers.count(); ++i)
            v[i] = numbers.at(i);
    } else if (info.isTavro(10)) {
        // Input channel j (1..6) is number j of the list; a line that ends
        // early leaves its last channels without a value.
        double in[TEMPERATURE_MAX_COUNT];
        for (int j = 0; j < TEMPERATURE_MAX_COUNT; ++j)
            in[j] = j < numbers.count() ? double(numbers.at(j)) : NoValue;
        static const int kIdentity[6] = {1, 2, 3, 4, 5, 6};
        static const int k11[6] = {1, 2, 5, 6, 4, 3};
        static const int k12[6] = {1, 2, 5, 3, 4, 6};
        static const int k14[6] = {3, 5, 6, 4, 2, 1};
        static const int k22[6] = {2, 1, 5, 3, 4, 6};
        static const int k24[6] = {1, 3, 5, 4, 2, 6};
        const int *m = kIdentity;
        // The program picks the channel order, and programs 33 and 12 share one. With program 11,
        // v[2] takes channel 5 and v[5] takes channel 3.
        switch (info.program) {
        case 11: m = k11; break;
        case 12: m = k12; break;
        case 14: m = k14; break;
        case 22: m = k22; break;
        case 24: m = k24; break;
        case 33: m = k12; break;
        default: break;
        }
        for (int k = 0; k < TEMPERATURE_MAX_COUNT; ++k)
            v[k] = in[m[k] - 1];
    }
    return v;
}

StatePoint StatePoint::makeDemo(QDevice *device, bool allowJump, const LogMetaData &header,
                                const StatePoint *previous, QDateTime &clock)
{
    StatePoint p;
    // Once in about 10000 points, the clock jumps ahead by 0 to 499 minutes and leaves a gap in
    // the demo log.
    if (allowJump && rnd() % 10000 == 0)
        clock = clock.addSecs(qint64(rnd() % 500) * 60);
    p.setTime(clock);

    for (int i = 0; i < TEMPERATURE_MAX_COUNT; ++i) {
        if (!previous) {
            // A first point draws each temperature from -40 to 89.
            p.t[i] = rnd() % 130 - 40;
        } else {
            // Later points step from the previous value, truncated to whole degrees and kept
            // within -40 to 90.
            double v = double(int(previous->t[i] + demoStep()));
            p.t[i] = qBound(-40.0, v, 90.0);
        }
    }
    for (int j = 0; j < PRESSURE_MAX_COUNT; ++j) {
        if (!previous) {
            p.p[j] = (rnd() % 2500) / 1000.0;
        } else {
            // The step works in thousandths: 1.234 becomes 1234 ± 1 and is kept within 0 to 2.5.
            const double y = 1000.0 * previous->p[j] + demoStep();
            p.p[j] = y <= 0 ? 0.0 : (y > 2500 ? 2.5 : y / 1000.0);
        }
    }
    // On odd days, t[5] has no value, so the demo shows a missing channel.
    if (clock.date().day() % 2 == 1)
        p.t[5] = NoValue;

    const int sec = clock.time().second();
    const int min = clock.time().minute();
    // Seconds or minutes 37 and 38 give the 0xAAAA pattern. Otherwise any second after 5 gives all
    // words 0xFFFF, and seconds 0 to 5 give no failure.
    if (sec == 37 || sec == 38 || min == 37 || min == 38)
        p.failure = FailureCode(0xAAAA, 0xAAAA, 0xAAAA);
    else if (sec > 5)
        p.failure = FailureCode(0xFFFF, 0xFFFF, 0xFFFF);
    else
        p.failure = FailureCode();

    const DevInfo &info = header.devInfo;
    const ProgramInfo pi = info.loops();
    for (int loop = 0; loop < 2; ++loop) {
        switch (int(pi.circuitType(loop))) {
        case LoopKind::Undefined: break;
        case LoopKind::HotWater: p.setTemperature[loop] = 51; break;
        case LoopKind::Heating: p.setTemperature[loop] = demoHeatingSetTemperature(device, loop); break;
        default: p.setTemperature[loop] = 19; break;
        }
    }
    if (pi.circuitType(0).isUndefined())
        p.setTemperature[0] = p.setTemperature[1];

    static const qint32 kMainHours[2] = {8767, 13448};
    static const qint32 kBackupHours[2] = {112, 130};
    for (int loop = 0; loop < 2; ++loop) {
        const int k = pi.circuitType(loop);
        if (k == LoopKind::Undefined)
            continue;
        p.loopOn[loop] = 255;
        // The main pump hours are the model number plus a fixed count for each loop.
        p.mainPumpHours[loop] = info.model + kMainHours[loop];
        p.backupPumpHours[loop] = kBackupHours[loop];
        p.fanMode[loop] = k == LoopKind::Ventilation ? 1 : 0;
    }

    if (info.isMirel(25)) {
        p.modeSwitch = 8;
        p.regulationPeriod = 32;
        p.stateCode = 1;
    } else if (info.isMirel(120)) {
        p.stateCode = 1;
    }

    const QTime wall = QTime::currentTime();
    const int s = wall.second();
    // The actuator and the battery follow the wall clock, not the demo clock. On odd minutes the
    // position runs from 20 to 79, and on even minutes from 80 down to 21.
    p.actuatorPosition = qint16(wall.minute() % 2 == 1 ? 20 + s : 80 - s);
    p.actuatorOnTime = 753;
    p.actuatorMovingTime = 642;
    p.onBattery = wall.minute() % 2 == 1 ? 255 : 0;

    // The clock advances by 60 or 120 seconds after the point is stamped, so the next call starts
    // later.
    clock = clock.addSecs(rnd() % 2 == 1 ? 120 : 60);
    return p;
}

void StatePoint::askArchiveTimeShift(const QDateTime &reference, bool allowLater)
{
    // A day that no month has would never be found below.
    if (!GEH_CHECK(day >= 1 && day <= 31 && hour <= 23 && minute <= 59 && reference.isValid()))
        return;
    // The candidate is the reference date at the point's hour and minute.
    QDateTime candidate(reference.date(), QTime(hour, minute), Qt::LocalTime);
    // A candidate on the point's day but later than the reference can mean the device clock was
    // set back.
    if (candidate.date().day() == day && reference < candidate) {
        // A gap of an hour or less is taken as a clock set back, without asking.
        bool shifted = reference.secsTo(candidate) <= 3600;
        if (!shifted) {
            const QString when = QLocale(QLocale::Russian)
                                     .toString(reference, QStringLiteral("d MMM yyyy около h час(а,ов) m минут(ы)"));
            const int answer = ModalBoxes::question(
                nullptr, QStringLiteral("Уточнение"),
                QStringLiteral("В связи с тем, что в памяти Tavro записи архива температур для экономии места "
                               "хранятся только в виде числа (без месяца и года), есть неоднозначность в "
                               "трактовке полученных данных. Помогите, пожалуйста, определить: был ли %1 "
                               "перевод времени назад либо прибор просто был выключен в течение месяца?")
                    .arg(when),
                QStringList{QStringLiteral(" Перевод времени "), QStringLiteral(" Был выключен ")});
            // The first button means the clock was set back, and the candidate is kept.
            shifted = answer == 0;
        }
        if (shifted) {
            time = candidate;
            return;
        }
    }
    // Otherwise the candidate goes back a day at a time until it is on the point's day, and not
    // after the reference unless allowLater. With a reference of 10 Mar 08:00 and a point of day
    // 28 at 23:50, this lands on 28 Feb 23:50.
    while (!(candidate.date().day() == day && (allowLater || candidate <= reference)))
        candidate = candidate.addDays(-1);
    time = candidate;
}
