// Reading the identification from a live device, and the firmware warnings
// after an interactive connection.

#include "tavrocommon/device/devinfo.h"

#include "genTools/errorhandler.h"
#include "guiTools/modalboxes.h"
#include "tavrocommon/device/qdevice.h"
#include "tavrocommon/link/multistageprogress.h"
#include "tavrocommon/query/basequery.h"
#include "tavrocommon/query/devquery.h"
#include "tavrocommon/query/unlockword.h"

#include <QCoreApplication>
#include <QVector>

namespace {

// Cleared through setOutdatedFirmwareWarning. Only the outdated-firmware warning in warnFirmware
// depends on it; the newer-firmware warning is shown regardless.
bool warnFirmwareOutdatedToo = true;

// Binds one 16-bit result word for the parameter, with no protocol given; every caller passes loop
// -1 except the read of parameter 21.
void bindWord(DevQuery &q, int paramId, int loop, quint16 *word)
{
    q->bind(dev::NoProtocol, paramId, loop, -1, false, word);
}

// A warning box in the GUI thread; elsewhere through the thread's printer.
void showWarning(const QString &text)
{
    const QString title = QStringLiteral("Предупреждение");
    if (MultiStageProgress::inGuiThread()) {
        ModalBoxes::warning(nullptr, title, text);
        return;
    }
    geh::ErrorHandler::instance()->printer()->print(title, text, QString(), geh::WARNING);
}

} // namespace

void DevInfo::setOutdatedFirmwareWarning(bool on)
{
    warnFirmwareOutdatedToo = on;
}

// The order matters. The type is found first; a Mirel 25 drive then skips readInfo and only
// settles its program. The backup input is read last, only for models that can have one. A null or
// demo device fails a check and returns false. Flag 1 shows the progress window, and flag 2 shows
// the error after it stops.
bool DevInfo::read(QDevice *d, int flags)
{
    if (!GEH_CHECK(d))
        return false;
    if (!GEH_CHECK(!d->isDemo()))
        return false;
    MultiStageProgress progress((flags & 1) != 0, 1, false);
    progress.nextStage(QStringLiteral("Соединение с устройством"));

    bool ok = identifyDevType(d);
    if (ok && isMirel(25))
        settleSingleProgram(); // the drive reports no program of its own
    else if (ok)
        ok = readInfo(d);
    if (ok)
        ok = readBattery(d);
    progress.stop();
    if (!ok && (flags & 2)) {
        GEH_SET_LAST_ERROR(QStringLiteral("Не удалось прочесть информацию об устройстве \"%1\"").arg(d->name()),
                           QString());
        GEH_SHOW_LAST_ERROR();
    }
    return ok;
}

// An Orvex device is always a Tavro and needs no query. Otherwise one Modbus read of 17 registers
// of parameter 157 decides. Only a Mirel 25 gets model and firmware here; other Modbus devices
// leave them for readInfo. A failed query or a short reply returns false.
bool DevInfo::identifyDevType(QDevice *d)
{
    GEH_ASSERT(!d->isDemo());
    if (d->protocol() == dev::Orvex) {
        family = Tavro;
        return true;
    }
    GEH_ASSERT(d->protocol() == dev::Modbus);

    QVector<quint16> block;
    DevQuery q(d, QueryKind::Read, QStringLiteral("Идентификация типа устройства"));
    if (!q.query())
        return false;
    q->bind(dev::NoProtocol, 157, -1, -1, false, &block, 17, 0);
    if (!q.exec(true))
        return false;
    if (block.size() < 17)
        return false;

    // A model-25 drive has no model register; its block of 17 registers is
    // recognised by plausible settings. A controller keeps the unlock word
    // in the first register of the same area.
    auto w = [&block](int i) { return int(qint16(block.at(i))); };
    // An all-zero block in registers 0 to 15 is never taken for a drive's settings.
    bool anyNonZero = false;
    for (int i = 0; i <= 15; ++i)
        anyNonZero = anyNonZero || block.at(i) != 0;
    // Registers are compared as signed, so a value above 32767 turns negative and fails every
    // range. A first register equal to the unlock word marks a controller.
    const bool mirel25 = block.at(0) != modbusUnlockWord() && w(4) >= 0 && w(4) <= 99 && w(5) >= 0 && w(5) <= 512
                         && w(7) >= 0 && w(7) <= 9 && w(8) >= 0 && w(8) <= 99 && w(11) >= 0 && w(11) <= 512
                         && anyNonZero;
    if (mirel25) {
        family = Mirel;
        model = 25;
        firmware = 1;
    }
    return true;
}

// One read query fetches the program (108) and the model/firmware word (107) on either protocol;
// on Orvex it adds eight words from 149 and parameter 21 of loop 0 for the unnamed-model guess.
// The fields are decoded only after the query succeeds.
bool DevInfo::readInfo(QDevice *d)
{
    const bool orvex = d->protocol() == dev::Orvex;
    quint16 p = 0, w = 0, f21 = 0;
    quint16 a[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    DevQuery q(d, QueryKind::Read, QStringLiteral("Информация об устройстве"));
    if (!q.query())
        return false;
    bindWord(q, 108, -1, &p);
    bindWord(q, 107, -1, &w);
    if (orvex) {
        for (int i = 0; i < 8; ++i)
            bindWord(q, 149 + i, -1, &a[i]);
        bindWord(q, 21, 0, &f21);
    }
    if (!q.exec(true))
        return false;

    if (!orvex) {
        // Modbus packs the model into the high byte and the firmware into the low byte; for
        // example 0xD205 gives model 210 and firmware 5, before the aliases apply. The program
        // word is taken as signed 16-bit.
        firmware = quint8(w & 0xFF);
        const int m = w >> 8;
        family = (m == 120 || m == 125 || m == 225 || m == 235 || m == 245) ? Mirel : Tavro;
        model = quint8(m == 125 ? 120 : m);
        applyVersionAliases();
        program = qint16(p);
    } else {
        family = Tavro;
        if (w != 0) {
            // On Orvex only the low byte names the model, and the firmware is not set on this
            // path.
            model = quint8(w & 0xFF);
        } else {
            // Controllers that do not name their model: a model 20 keeps
            // four values ten times their counterparts.
            bool model20 = true;
            for (int i = 0; i < 4; ++i)
                model20 = model20 && a[i] != 0 && a[i] == 10 * a[i + 4];
            if (model20) {
                model = 20;
                firmware = 1;
            } else {
                model = 10;
                // A model 10 reporting 20 or more in parameter 21 is taken as firmware 2,
                // otherwise 1.
                firmware = f21 >= 20 ? 2 : 1;
            }
        }
        program = p;
    }

    settleSingleProgram();
    return true;
}

// A program is replaced only when it has no loops and the model allows exactly one. For example
// model 120 always ends at program 20, while model 225, with two allowed, keeps its value.
void DevInfo::settleSingleProgram()
{
    if (ProgramInfo(model, program).circuitCount() != 0)
        return;
    const QList<ProgramInfo> allowed = supportedPrograms();
    if (allowed.size() == 1)
        program = allowed.first().number;
}

// A model without a backup input skips the query and succeeds with battery unchanged. The
// parameter is 178 for Mirel 245, 177 for Mirel 235 and 176 otherwise; battery changes only after
// a successful read.
bool DevInfo::readBattery(QDevice *d)
{
    if (!canHaveBattery())
        return true;
    const int paramId = isMirel(245) ? 178 : isMirel(235) ? 177 : 176;
    quint16 word = 0;
    DevQuery q(d, QueryKind::Read, QStringLiteral("Проверка наличия резервного питания"));
    if (!q.query())
        return false;
    bindWord(q, paramId, -1, &word);
    const bool ok = q.exec(true);
    if (ok)
        battery = word != 0;
    return ok;
}

void DevInfo::warnFirmware() const
{
    const QString app = QCoreApplication::applicationName();
    // Shown only for a Tavro 210 below firmware 2, and only while the outdated warning is enabled.
    if (warnFirmwareOutdatedToo && isTavroBelow(210, 2))
        showWarning(QStringLiteral("Внимание! У вашего устройства УСТАРЕВШАЯ прошивка, из-за чего некоторые "
                                   "параметры работы устройства недоступны для изменения с помощью \"%1\". При "
                                   "необходимости перепрошивки обращайтесь в конструкторский отдел.")
                        .arg(app));
    // For a model outside the supported table, isSupportedVersion also asserts, and this warning
    // is shown.
    if (!isSupportedVersion())
        showWarning(QStringLiteral("Внимание! У вашего устройства НОВАЯ прошивка, которая не поддерживается данной "
                                   "версией \"%1\". Возможно не совсем правильное взаимодействие с устройством. "
                                   "Проверьте, пожалуйста, наличие новой версии \"%1\" на нашем сайте. При "
                                   "отсутствии таковой узнать о возможных проблемах при взаимодействии с "
                                   "устройством вы можете, обратившись в наш конструкторский отдел.")
                        .arg(app));
}
