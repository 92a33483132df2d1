/*
 * Reads the register block of a Mirel 25 drive in one request and sends it control commands. read
 * binds the named registers, and fills the unnamed gaps with words of the HoleFiller register at
 * given offsets so that the whole block travels in one exchange. Results go into a copy of the
 * group and are taken over only when the exchange succeeds. The measured temperature and the
 * active set temperature then become one log point. A demo device instead gets fixed sample values
 * and a generated log point. sendControlCommand writes a command word and its argument word
 * together in one write query.
 */
#include "tavrocommon/statelog/pgstatemirel25.h"

#include "genTools/errorhandler.h"
#include "tavrocommon/device/qdevice.h"
#include "tavrocommon/query/basequery.h"
#include "tavrocommon/query/devquery.h"

#include <QVector>

namespace {

// The first register of the drive's block, bound over the registers that no
// variable names so that the whole block goes in one request.
const int HoleFiller = 157;

// Binds one drive register with no protocol and no loop; offset places the word at that position
// inside the block.
void bindWord(DevQuery &q, int paramId, quint16 *word, qint16 offset = 0)
{
    q->bind(dev::NoProtocol, paramId, -1, -1, false, word, offset);
}

} // namespace

bool PGStateMirel25::read(QDevice *d)
{
    if (!GEH_CHECK(d))
        return false;
    if (d->isDemo()) {
        // Demo device: fixed sample values, and the log receives a generated point.
        remoteControl = 0;
        netSetTemperature = 18;
        netControlPeriod = 32;
        modeSwitch = 8;
        activeSetTemperature = 19;
        controlPeriod = 32;
        mainStateCode = 1;
        mainFailureCode = 0;
        log.appendState(d);
        valid = true;
        return true;
    }

    // The read lands in a copy, so a failed exchange leaves the fields as they were.
    PGStateMirel25 got(*this);
    quint16 temperature = 0;
    QVector<quint16> head;
    quint16 hole6 = 0, hole10 = 0, hole12 = 0, hole13 = 0, hole15 = 0;
    DevQuery q(d, QueryKind::Read, QStringLiteral("Текущее состояние устройства"));
    if (!q.query()) {
        valid = false;
        return false;
    }
    // The three head words and the five holes take offsets 0–2, 6, 10, 12, 13 and 15; together
    // with the nine named registers they make up the 17-word block.
    q->bind(dev::NoProtocol, HoleFiller, -1, -1, false, &head, 3, 0);
    bindWord(q, 160, &got.remoteControl);
    bindWord(q, 161, &got.netSetTemperature);
    bindWord(q, 162, &got.netControlPeriod);
    bindWord(q, HoleFiller, &hole6, 6);
    bindWord(q, 163, &got.modeSwitch);
    bindWord(q, 164, &got.activeSetTemperature);
    bindWord(q, 165, &temperature);
    bindWord(q, HoleFiller, &hole10, 10);
    bindWord(q, 166, &got.controlPeriod);
    bindWord(q, HoleFiller, &hole12, 12);
    bindWord(q, HoleFiller, &hole13, 13);
    bindWord(q, 167, &got.mainStateCode);
    bindWord(q, HoleFiller, &hole15, 15);
    bindWord(q, 168, &got.mainFailureCode);
    if (!q.exec(false)) {
        valid = false;
        return false;
    }

    remoteControl = got.remoteControl;
    netSetTemperature = got.netSetTemperature;
    netControlPeriod = got.netControlPeriod;
    modeSwitch = got.modeSwitch;
    activeSetTemperature = got.activeSetTemperature;
    controlPeriod = got.controlPeriod;
    mainStateCode = got.mainStateCode;
    mainFailureCode = got.mainFailureCode;
    // The measured temperature is signed hundredths of a degree: raw 0xFF38 is -200, which gives
    // -2.00.
    const double t1 = qint16(temperature) / 100.0;
    // An active set temperature of 0 is logged as no value.
    const double t2 = activeSetTemperature ? double(activeSetTemperature) : StatePoint::NoValue;
    log.appendState(d, t1, t2);
    valid = true;
    return true;
}

int PGStateMirel25::value(int index) const
{
    (void)index;
    return activeSetTemperature;
}

// Writes the command word to 159 and the argument word to 158 in one write query. status stays 0
// unless exec fails, in which case it takes the query's exception code.
bool sendControlCommand(QDevice *d, quint16 command, quint16 argument, int *status)
{
    if (status)
        *status = 0;
    DevQuery q(d, QueryKind::Write, QStringLiteral("Изменение параметров или управление"));
    if (!q.query())
        return false;
    q->bind(dev::NoProtocol, 159, -1, -1, false, &command);
    q->bind(dev::NoProtocol, 158, -1, -1, false, &argument);
    const bool ok = q.exec(true);
    if (!ok && status)
        *status = q->exceptionCode();
    return ok;
}
