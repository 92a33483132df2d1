/*
 * Reads a regulation controller's state in one query. For each defined loop it binds the on word,
 * and the mode word for a ventilation loop. The failure and set-temperature words go through
 * virtual binders that models override. Drive words are bound when the device has a drive state,
 * and a model's extra variables through bindMore. After exec the words become one StatePoint,
 * which take() copies into the fields and which is appended to the monitor log. A demo device's
 * point comes from the log's generated sample instead. The text methods rebuild a minimal point or
 * header so the shared text functions can be used.
 */
#include "tavrocommon/statelog/pgstatestd.h"

#include "genTools/errorhandler.h"
#include "tavrocommon/device/failurelists.h"
#include "tavrocommon/device/logmetadata.h"
#include "tavrocommon/device/programinfo.h"
#include "tavrocommon/device/qdevice.h"
#include "tavrocommon/query/basequery.h"
#include "tavrocommon/query/devaddress.h"
#include "tavrocommon/query/devquery.h"

#include <cmath>

namespace {

// Each drive hour counter is five words, one decimal digit per word.
const int DriveCounterWords = 5;

void bindWord(BaseQuery *q, int id, int loop, quint16 *word)
{
    q->bind(0, id, loop, -1, false, word);
}

void bindWords(BaseQuery *q, int id, int loop, QVector<quint16> *words, int count)
{
    q->bind(0, id, loop, -1, false, words, count, 0);
}

LoopKind kindOf(const DevInfo &device, int loop)
{
    return device.loops().circuitType(loop);
}

// A set temperature from its words: one word of whole degrees, or a
// two-word fixed-point value rounded to the nearest degree (halves up).
qint16 setTemperatureOf(const QVector<quint16> &w)
{
    // Two words are read with fixedToDouble and rounded by floor(v + 0.5): 21.5 gives 22, and
    // -21.6 gives -22. An empty vector means the loop was not bound, which gives NoValue.
    if (w.count() >= 2)
        return qint16(std::floor(fixedToDouble(w, 2) + 0.5));
    if (w.count() == 1)
        return qint16(w.at(0));
    return qint16(StatePoint::NoValue);
}

// The number spelt by the words, one decimal digit each.
qint32 digits(const QVector<quint16> &w)
{
    // Words 0, 1, 2, 3, 4 give 1234; no words give 0.
    qint32 n = 0;
    for (quint16 d : w)
        n = n * 10 + qint16(d);
    return n;
}

} // namespace

// Set temperatures start at NoValue so that an unread loop shows as not read.
PGStateStd::PGStateStd(const DevInfo &device) : info(device), onBattery(0), position(0)
{
    for (int i = 0; i < 2; ++i) {
        loopOn[i] = 0;
        setTemperature[i] = qint16(StatePoint::NoValue);
        mode[i] = 0;
    }
}

int PGStateStd::modeCode(quint16 raw) const
{
    // Only single-bit codes are modes: 3 or 16 give 0.
    return (raw == 1 || raw == 2 || raw == 4 || raw == 8) ? raw : 0;
}

void PGStateStd::bindFailures(BaseQuery *q, const DevInfo &device, QVector<quint16> *words) const
{
    for (int loop = 0; loop < 2; ++loop) {
        if (!kindOf(device, loop).isUndefined())
            bindWords(q, 106, loop, &words[loop], 1);
    }
}

void PGStateStd::bindSetTemperatures(BaseQuery *q, const DevInfo &device, QVector<quint16> *words) const
{
    for (int loop = 0; loop < 2; ++loop) {
        const LoopKind k = kindOf(device, loop);
        if (!k.isUndefined())
            bindWords(q, k == LoopKind::Ventilation ? 77 : 100, loop, &words[loop], 1);
    }
}

// An empty hook, called after all other bindings and just before exec.
void PGStateStd::bindMore(BaseQuery *q, const DevInfo &device)
{
    (void)q;
    (void)device;
}

bool PGStateStd::read(QDevice *d)
{
    if (!GEH_CHECK(d))
        return false;
    const DevInfo device = d->info();
    if (d->isDemo()) {
        // A demo device answers with a generated sample.
        valid = log.appendState(d);
        // The fields follow the generated point only when it was appended; otherwise they keep
        // their last values.
        if (valid)
            take(log.lastPoint().point, device);
        return valid;
    }

    // Words of unbound loops and of absent drive variables stay 0.
    quint16 on[2] = {0, 0}, modeWord[2] = {0, 0}, battery = 0, drive = 0;
    QVector<quint16> failures[2], setWords[2], onWords, movingWords;
    DevQuery q(d, QueryKind::Read, QStringLiteral("Текущее состояние устройства"));
    if (!q.query()) {
        valid = false;
        return false;
    }
    for (int loop = 0; loop < 2; ++loop) {
        const LoopKind k = kindOf(device, loop);
        if (k.isUndefined())
            continue;
        // Parameter 3 is each defined loop's on word; the mode word (99) is bound only for
        // ventilation loops.
        bindWord(q.query(), 3, loop, &on[loop]);
        if (k == LoopKind::Ventilation)
            bindWord(q.query(), 99, loop, &modeWord[loop]);
    }
    // Failure and set-temperature words go through the virtual binders, so a model can change
    // their parameters and word counts.
    bindFailures(q.query(), device, failures);
    bindSetTemperatures(q.query(), device, setWords);
    if (device.hasDriveState()) {
        // The backup-power word (179) is bound only for a device with a battery; otherwise
        // onBattery stays 0.
        if (device.battery)
            bindWord(q.query(), 179, -1, &battery);
        bindWord(q.query(), 180, -1, &drive);
        bindWords(q.query(), 182, -1, &onWords, DriveCounterWords);
        bindWords(q.query(), 183, -1, &movingWords, DriveCounterWords);
    }
    bindMore(q.query(), device);
    if (!q.exec(true)) {
        valid = false;
        return false;
    }

    StatePoint p;
    FailureCode code;
    // More than one word in failures[0] means a binder such as PGState20's put the loopless words
    // there. Otherwise each loop's first failure word goes into that loop's slot.
    if (failures[0].count() > 1) {
        // Words that belong to no loop: up to three, in order.
        for (int i = 0; i < qMin(3, failures[0].count()); ++i)
            code.words[i] = failures[0].at(i);
    } else {
        for (int loop = 0; loop < 2; ++loop) {
            if (!failures[loop].isEmpty())
                code.words[loop] = failures[loop].at(0);
        }
    }
    p.failure = code;
    for (int loop = 0; loop < 2; ++loop) {
        const LoopKind k = kindOf(device, loop);
        if (k.isUndefined())
            continue;
        p.loopOn[loop] = qint16(on[loop]);
        p.setTemperature[loop] = setTemperatureOf(setWords[loop]);
        // Loops that are not ventilation loops get mode 0.
        p.fanMode[loop] = k == LoopKind::Ventilation ? modeCode(modeWord[loop]) : 0;
    }
    p.onBattery = qint16(battery);
    p.actuatorPosition = qint16(drive);
    p.actuatorOnTime = digits(onWords);
    p.actuatorMovingTime = digits(movingWords);
    take(p, device);
    // The digit words are kept as read, alongside the numbers stored in the point.
    onHours = onWords;
    movingHours = movingWords;

    // The point is appended directly, not through appendState. The start time is then cleared and
    // the breaks recomputed, as after any append.
    log.header().devInfo = device;
    log.appendPoint(p);
    log.header().setStartTime(QDateTime());
    log.updateBreaks();
    valid = true;
    return true;
}

void PGStateStd::take(const StatePoint &p, const DevInfo &device)
{
    info = device;
    for (int loop = 0; loop < 2; ++loop) {
        loopOn[loop] = p.loopOn[loop];
        setTemperature[loop] = p.setTemperature[loop];
        mode[loop] = p.fanMode[loop];
    }
    failure = p.failure;
    onBattery = p.onBattery;
    position = p.actuatorPosition;
}

int PGStateStd::value(int index) const
{
    // An index outside 0..1 gives NoValue after the failed check.
    if (!GEH_CHECK(index >= 0 && index < 2))
        return qint16(StatePoint::NoValue);
    return setTemperature[index];
}

QString PGStateStd::failureText() const
{
    LogMetaData header;
    header.devInfo = info;
    return errorsText(failure, header, false);
}

QString PGStateStd::modeText(int loop) const
{
    if (!GEH_CHECK(loop >= 0 && loop < 2))
        return QString();
    StatePoint p;
    // A point that holds only this loop's mode lets fanModeStr produce its text.
    p.fanMode[loop] = mode[loop];
    return fanModeStr(p, loop);
}
