/*
 * Reads and changes a device's service link settings: bus address, serial speed, stop bits and
 * archive interval. readService fills the fields from the device, through one read query or, for
 * Mirel 25, through its state block and the connection already in use. Each change method writes
 * one setting and keeps the fields and the device's connection settings in step. A change that
 * alters how the device is reached (address, speed or stop bits) switches the local line only
 * after the write; on a failed write, recover probes the old and new settings to find which one
 * the device answers on. Demo devices take every change into the fields without sending anything.
 */
#include "tavrocommon/statelog/pgsettings.h"

#include "genTools/errorhandler.h"
#include "guiTools/modalboxes.h"
#include "tavrocommon/device/devinfo.h"
#include "tavrocommon/device/qdevice.h"
#include "tavrocommon/link/serialsettings.h"
#include "tavrocommon/query/basequery.h"
#include "tavrocommon/query/devquery.h"
#include "tavrocommon/statelog/pgstatemirel25.h"

#include <QVector>

namespace {

// readService maps any nonzero word back to 19200 or two stop bits, not only 255.
const quint16 Word9600 = 0;
const quint16 Word19200 = 255;
const quint16 WordOneStopBit = 0;
const quint16 WordTwoStopBits = 255;

// Keeps only the low byte, so 0x01EF becomes 239. It is applied to words read and to numbers
// written alike, so any upper byte is dropped.
quint8 lowByte(quint16 w)
{
    return quint8(w & 0xFF);
}

// Reports a violated precondition under its own text; the condition's value.
bool require(bool ok, const geh::ErrorContext &where, const char *text)
{
    if (!ok)
        geh::ErrorHandler::instance()->assertFailed(where, QString::fromLatin1(text));
    return ok;
}

// The Win32 stop-bits code of a count.
qint32 stopBitsCode(quint16 stopBits)
{
    // Any count other than 1 maps to 2.
    return stopBits == 1 ? 0 : 2;
}

} // namespace

// The fields hold placeholders until reset() or readService() fills them. The other methods use
// device without a null check.
PGSettings::PGSettings(QDevice *d) : device(d), speed(0), stopBits(0), address(true, 255), interval(0) {}

bool PGSettings::mb() const
{
    return device->protocol() == dev::Modbus;
}

bool PGSettings::is10() const
{
    return device->info().isTavro(10);
}

bool PGSettings::isMirel25() const
{
    return device->info().isMirel(25);
}

void PGSettings::reset()
{
    // The defaults depend only on the protocol and model; nothing is read from or written to the
    // device.
    if (mb()) {
        address = DevAddress(true, 239);
        speed = 19200;
        stopBits = 2;
    } else {
        address = DevAddress(false, 1);
        speed = 9600;
        stopBits = 1;
    }
    interval = is10() ? 4 : 60;
}

bool PGSettings::operator==(const PGSettings &o) const
{
    // Only the setting values are compared, so two objects for different devices can be equal.
    return speed == o.speed && stopBits == o.stopBits && address == o.address && interval == o.interval;
}

bool PGSettings::hasStopBits() const
{
    const DevInfo info = device->info();
    if (info.isMirel())
        return true;
    if (!mb() || info.family != DevInfo::Tavro)
        return false;
    // Among non-Mirel devices, only these Modbus Tavro models and firmware versions get the
    // stop-bit parameter bound in readService.
    return (info.model == 110 && info.firmware >= 2) || (info.model == 210 && info.firmware >= 3);
}

bool PGSettings::readService()
{
    // For Mirel 25, stop bits come from a flag in its state block, while address and speed are
    // copied from the connection the device object already uses; interval is left as it was. A
    // demo Mirel 25 keeps every field unchanged.
    if (isMirel25()) {
        if (device->isDemo())
            return true;
        PGStateMirel25 state;
        if (!state.read(device))
            return false;
        stopBits = (state.mainStateCode & PGStateMirel25::OneStopBitFlag) ? 1 : 2;
        address = device->address();
        speed = quint16(device->serialSettings().rate);
        return true;
    }

    // The words start from the current fields. Each is bound only where the device has that
    // parameter, and only bound words are decoded below.
    quint16 speedWord = speed == 9600 ? Word9600 : Word19200;
    quint16 stopWord = stopBits == 1 ? WordOneStopBit : WordTwoStopBits;
    quint16 addressWord = 0;
    QVector<quint16> idWords;
    DevQuery q(device, QueryKind::Read, QStringLiteral("Служебные настройки"));
    if (!q.query())
        return false;
    if (mb())
        q->bind(dev::NoProtocol, 95, -1, -1, false, &speedWord);
    if (hasStopBits())
        q->bind(dev::NoProtocol, 96, -1, -1, false, &stopWord);
    // On Tavro 10 interval is not bound, so it keeps its value (4 after reset()).
    if (!is10())
        q->bind(dev::NoProtocol, 94, -1, -1, false, &interval);
    if (mb())
        q->bind(dev::NoProtocol, 97, -1, -1, false, &addressWord);
    else
        q->bind(dev::NoProtocol, 98, -1, -1, false, &idWords, 2, 0);
    if (!q.exec(true))
        return false;

    // Any nonzero speed word means 19200. A non-Modbus address is built big-endian from the low
    // bytes of two words, e.g. 0x0012 and 0x0034 give 4660. If the reply does not hold exactly two
    // words, the address stays as it was.
    if (mb()) {
        speed = speedWord == 0 ? 9600 : 19200;
        address = DevAddress(true, lowByte(addressWord));
    } else if (idWords.size() == 2) {
        address = DevAddress(false, quint16(lowByte(idWords.at(0)) * 256 + lowByte(idWords.at(1))));
    }
    if (hasStopBits())
        stopBits = stopWord == 0 ? 1 : 2;
    return true;
}

bool PGSettings::checkConnection()
{
    if (isMirel25()) {
        PGStateMirel25 state;
        return state.read(device);
    }
    // The read serves only as a probe: success of the exchange counts and the word is discarded.
    quint16 program = 0;
    DevQuery q(device, QueryKind::Read, QStringLiteral("Проверка соединения"));
    if (!q.query())
        return false;
    q->bind(dev::NoProtocol, 108, -1, -1, false, &program);
    return q.exec(true);
}

bool PGSettings::sameIdentity()
{
    const DevInfo known = device->info();
    DevInfo found;
    if (!found.identifyDevType(device))
        return false;
    // Mirel 25 is judged by type alone, without readInfo; a Mirel 25 on only one side means a
    // different device.
    if (known.isMirel(25) || found.isMirel(25))
        return known.isMirel(25) && found.isMirel(25);
    if (!found.readInfo(device))
        return false;
    return found.family == known.family && found.model == known.model && found.program == known.program;
}

bool PGSettings::recover(const std::function<void(bool toNew)> &apply)
{
    // The old settings are probed first; if the device still answers on them, the line stays there
    // and the result is false.
    if (checkConnection())
        return false; // still at the old settings: the change did not take place
    // An answer on the new settings counts only with a matching identity, so a different device
    // there is not taken for success; failing that, the line goes back to the old settings.
    apply(true);
    if (checkConnection() && sameIdentity())
        return true; // the device took the change, its reply was lost
    apply(false);
    return false;
}

bool PGSettings::writeWord(const QString &title, int paramId, quint16 value)
{
    DevQuery q(device, QueryKind::Write, title);
    if (!q.query())
        return false;
    // value is bound by address, which is valid until exec() returns because it is this call's
    // parameter.
    q->bind(dev::NoProtocol, paramId, -1, -1, false, &value);
    return q.exec(true);
}

bool PGSettings::changeAddress(const DevAddress &a)
{
    if (device->isDemo()) {
        address = a;
        return true;
    }
    // An address of the other kind, or a number no device may have, would
    // cut the device off: nothing is sent.
    if (!require(a.isMb == mb(), GEH_CONTEXT, "address.isMb() == mb()"))
        return false;
    if (!require(!mb() || a.isRealMbAddress(), GEH_CONTEXT, "!mb() || address.isRealMbAddress()"))
        return false;

    bool ok;
    // The non-Modbus, non-Mirel 25 branch sends the high and low byte as two words, e.g. 4660
    // gives 18 and 52, the inverse of the decoding in readService.
    if (isMirel25()) {
        ok = sendControlCommand(device, drivecmd::SetAddress, lowByte(a.number));
    } else if (mb()) {
        ok = writeWord(QStringLiteral("Адрес регулятора в сети"), 97, lowByte(a.number));
    } else {
        QVector<quint16> words{quint16(a.number >> 8), lowByte(a.number)};
        DevQuery q(device, QueryKind::Write, QStringLiteral("Адрес регулятора в сети"));
        ok = q.query() != nullptr;
        if (ok) {
            q->bind(dev::NoProtocol, 98, -1, -1, false, &words, 2, 0);
            ok = q.exec(true);
        }
    }

    // The old address is taken before any switch because recover may return to it. On success the
    // device object moves to the new address, so later queries reach it.
    const DevAddress old = device->address();
    if (!ok)
        ok = recover([this, &a, &old](bool toNew) { device->setAddress(toNew ? a : old); });
    else
        device->setAddress(a);
    if (ok)
        address = a;
    return ok;
}

bool PGSettings::changeSpeed(quint16 newSpeed)
{
    if (device->isDemo()) {
        speed = newSpeed;
        return true;
    }
    // Only a Modbus device has the setting; elsewhere the line would be
    // switched for nothing.
    if (!require(mb(), GEH_CONTEXT, "mb()"))
        return false;
    // A speed other than the two allowed is reported, but the change goes on as 19200: 4800 gives
    // slow false and effective 19200.
    require(newSpeed == 9600 || newSpeed == 19200, GEH_CONTEXT, "speed == 9600 || speed == 19200");
    const bool slow = newSpeed == 9600;
    const quint16 effective = slow ? 9600 : 19200;

    bool ok;
    if (isMirel25())
        ok = sendControlCommand(device, slow ? drivecmd::Speed9600 : drivecmd::Speed19200, 0);
    else
        ok = writeWord(QStringLiteral("Скорость соединения по RS-485"), 95, slow ? Word9600 : Word19200);

    // The local rate is changed only after the write, which has to be sent at the old rate.
    const SerialSettings old = device->serialSettings();
    SerialSettings changed = old;
    changed.rate = effective;
    if (!ok)
        ok = recover([this, &old, &changed](bool toNew) { device->setSerialSettings(toNew ? changed : old); });
    else
        device->setSerialSettings(changed);
    if (ok)
        speed = effective;
    return ok;
}

bool PGSettings::changeInterval(quint16 newInterval)
{
    if (device->isDemo()) {
        interval = newInterval;
        return true;
    }
    // A value outside the device's range, or a device without the setting
    // (whose address holds something else): nothing is written.
    if (!require(newInterval >= 1 && newInterval <= 60, GEH_CONTEXT, "interval >= 1 && interval <= 60"))
        return false;
    if (!require(!isMirel25() && !is10(), GEH_CONTEXT, "!isMirel(25) && !is10()"))
        return false;
    // There is no recovery here: the interval does not affect the link, so a failed write just
    // leaves interval unchanged.
    const bool ok = writeWord(QStringLiteral("Интервал записи в архив"), 94, newInterval);
    if (ok)
        interval = newInterval;
    return ok;
}

bool PGSettings::changeStopBits(quint16 newStopBits)
{
    if (device->isDemo()) {
        stopBits = newStopBits;
        return true;
    }
    if (!require(mb(), GEH_CONTEXT, "mb()"))
        return false;
    // As with speed, an invalid count is reported and then treated as two stop bits.
    require(newStopBits == 1 || newStopBits == 2, GEH_CONTEXT, "stopBits == 1 || stopBits == 2");
    const bool one = newStopBits == 1;
    const quint16 effective = one ? 1 : 2;
    const DevInfo info = device->info();

    bool ok;
    if (isMirel25()) {
        int status = 0;
        ok = sendControlCommand(device, one ? drivecmd::OneStopBit : drivecmd::TwoStopBits, 0, &status);
        // With this status the method returns at once, without recover and without changing the
        // line or stopBits. The connection is probed first and its result is ignored.
        if (!ok && status == 3) {
            checkConnection();
            ModalBoxes::warning(nullptr, QStringLiteral("Предупреждение"),
                                QStringLiteral("К сожалению, в данной версии прошивки устройства не поддерживается "
                                               "функция изменения количества стоп-бит в кадре"));
            return false;
        }
    } else if (info.isTavro() || info.isMirel(225)) {
        ok = writeWord(QStringLiteral("Количество стоп-бит по RS-485"), 96, one ? WordOneStopBit : WordTwoStopBits);
    } else {
        // These drives take their stop bits from the line; the program has no
        // way to change them.
        GEH_SET_LAST_ERROR(QStringLiteral("Устройство %1 не позволяет изменить количество стоп-бит в кадре")
                               .arg(info.name()),
                           QString());
        GEH_SHOW_LAST_ERROR();
        return false;
    }

    const SerialSettings old = device->serialSettings();
    SerialSettings changed = old;
    // The line takes the Win32 code (1 stop bit gives 0, 2 gives 2), while stopBits keeps the
    // count.
    changed.stopBits = stopBitsCode(effective);
    if (!ok)
        ok = recover([this, &old, &changed](bool toNew) { device->setSerialSettings(toNew ? changed : old); });
    else
        device->setSerialSettings(changed);
    if (ok)
        stopBits = effective;
    return ok;
}
