/*
 * Reads a Mirel 120 in one query: the set temperature and failure word of its program's single
 * loop, and the mechanism's state code. It then appends a point to the monitor log. A demo device
 * takes these values from the generated log point instead. valveText and failureText render the
 * saved words through the shared state and failure text functions, using the DevInfo saved at the
 * last successful read.
 */
#include "tavrocommon/statelog/pgstatemirel120.h"

#include "genTools/errorhandler.h"
#include "tavrocommon/device/failurelists.h"
#include "tavrocommon/device/logmetadata.h"
#include "tavrocommon/device/programinfo.h"
#include "tavrocommon/device/qdevice.h"
#include "tavrocommon/query/basequery.h"
#include "tavrocommon/query/devquery.h"

PGStateMirel120::PGStateMirel120(const DevInfo &device)
    : info(device), setTemperature(qint16(StatePoint::NoValue)), failureWord(0), stateCode(0)
{
}

bool PGStateMirel120::read(QDevice *d)
{
    if (!GEH_CHECK(d))
        return false;
    const DevInfo device = d->info();
    const int loop = device.loops().singularIndex();
    quint16 set = 0, failure = 0, state = 0;
    if (d->isDemo()) {
        valid = log.appendState(d);
        if (!valid)
            return false;
        const StatePoint &p = log.lastPoint().point;
        // The demo sample supplies the same three values from the point just appended: the loop's
        // set temperature, the first failure word and the state code.
        set = quint16(p.setTemperature[loop]);
        failure = p.failure.words[0];
        state = quint16(p.stateCode);
    } else {
        DevQuery q(d, QueryKind::Read, QStringLiteral("Текущее состояние устройства"));
        if (!q.query()) {
            valid = false;
            return false;
        }
        // Binds the set temperature (100) and failure word (106) of the single loop, and the state
        // code (171), which is bound to no loop.
        q->bind(0, 100, loop, -1, false, &set);
        q->bind(0, 106, loop, -1, false, &failure);
        q->bind(0, 171, -1, -1, false, &state);
        // Then the current state as a point of the log.
        if (!q.exec(true) || !log.appendState(d)) {
            valid = false;
            return false;
        }
    }
    // The fields change only after both the exchange and the log append succeed, so a failed read
    // keeps the old values with valid set to false.
    info = device;
    setTemperature = qint16(set);
    failureWord = failure;
    stateCode = qint16(state);
    valid = true;
    return true;
}

int PGStateMirel120::value(int index) const
{
    (void)index;
    return setTemperature;
}

QString PGStateMirel120::valveText() const
{
    // A point that holds only the state code lets mirelStateText produce its text.
    StatePoint p;
    p.stateCode = stateCode;
    return mirelStateText(p, info);
}

QString PGStateMirel120::failureText() const
{
    LogMetaData header;
    header.devInfo = info;
    return errorsText(FailureCode(failureWord, 0, 0), header, false);
}

bool PGStateMirel120::hasNewFailures(const PGStateMirel120 &other) const
{
    // Only the first failure word is compared; the other two are 0 on both sides.
    return FailureCode(failureWord, 0, 0).hasUnreadError(FailureCode(other.failureWord, 0, 0));
}
