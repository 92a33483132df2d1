#include "tavroplus/groupoperationdlg.h"

#include "tavroplus/pages/basegb.h"
#include "tavroplus/selectgroupoperationdlg.h"

#include "tavrocommon/device/devinfo.h"
#include "tavrocommon/device/pgparams.h"
#include "tavrocommon/device/programinfo.h"
#include "tavrocommon/device/qdevice.h"
#include "tavrocommon/device/singleparam.h"
#include "tavrocommon/link/multistageprogress.h"
#include "tavrocommon/query/devicemessageprinter.h"

#include "genTools/errorhandler.h"
#include "genTools/traces.h"
#include "guiTools/modalboxes.h"
#include "guiTools/wheelguard.h"

#include <QVBoxLayout>

#include <memory>

namespace {

// Whether the target's own box changed a record that the operation changes:
// a record the operation leaves alone is not written, whatever the box
// makes of it.
bool changedRecordRefused(const ds::PGParams &read, const ds::PGParams &edited, const ds::PGParams &own)
{
#define TAVRO_REFUSED(m) \
    if (!(edited.m == read.m) && !(own.m == edited.m)) \
        return true;
    TAVRO_REFUSED(m_mode)
    TAVRO_REFUSED(m_adjustment)
    TAVRO_REFUSED(m_chart)
    TAVRO_REFUSED(m_returnCorrection)
    TAVRO_REFUSED(m_disinfection)
    TAVRO_REFUSED(m_rwbm)
    TAVRO_REFUSED(m_wtt)
    TAVRO_REFUSED(m_deviations)
    TAVRO_REFUSED(m_pressureDeviations)
    TAVRO_REFUSED(m_pumps)
    TAVRO_REFUSED(m_rechargeSensors)
    TAVRO_REFUSED(m_fanControl)
    TAVRO_REFUSED(m_fanBoundaries)
    TAVRO_REFUSED(m_fanHeat)
    TAVRO_REFUSED(m_temperatureSet)
    TAVRO_REFUSED(m_drive)
    TAVRO_REFUSED(m_failureResponse225)
    TAVRO_REFUSED(m_failureResponse)
    TAVRO_REFUSED(m_mode245)
#undef TAVRO_REFUSED
    return false;
}

// The loop indexes of a program that have the kind.
QList<int> loopsOfKind(const DevInfo &info, int loopKind)
{
    QList<int> loops;
    for (int i = 0; i < 2; ++i) {
        if (int(info.loops().circuitType(i)) == loopKind)
            loops << i;
    }
    return loops;
}

} // namespace

GroupOperationDlg::GroupOperationDlg(const GroupOperation &operation, int loopKind,
                                     const QList<QDevice *> &devices, QWidget *parent)
    : QBaseDialog(parent), m_operation(operation), m_loopKind(loopKind), m_devices(devices)
{
    setWindowTitle(QStringLiteral("Групповая операция"));
    m_box = m_operation.createGroupBox(loopKind, this);
    if (m_box && !m_operation.isSingleParam()) {
        ds::PGParams factory;
        factory.reset(loopKind);
        m_box->loadFrom(&factory);
    }
    auto *layout = new QVBoxLayout(this);
    if (m_box)
        layout->addWidget(m_box);
    layout->addLayout(addOkCancelButtons());
    // What the box shows goes to every chosen device: the wheel passing over
    // an editor leaves it as it is, as on the device pages.
    WheelGuard::guard(this);
}

void GroupOperationDlg::run(int loopKind, const QList<QDevice *> &devices, QWidget *parent)
{
    SelectGroupOperationDlg select(loopKind, parent);
    if (select.exec() != QDialog::Accepted)
        return;
    GroupOperationDlg dlg(select.operation(), loopKind, devices, parent);
    dlg.exec();
}

void GroupOperationDlg::setModified() {}

ParamsGroup *GroupOperationDlg::newRecord() const
{
    if (m_operation.isSingleParam())
        return new SingleParam;
    return new ds::PGParams;
}

bool GroupOperationDlg::validate()
{
    if (!m_box) {
        ModalBoxes::warning(this, QStringLiteral("Предупреждение"),
                            QStringLiteral("Групповая операция \"%1\" недоступна").arg(m_operation.name));
        return false;
    }
    std::unique_ptr<ParamsGroup> scratch(newRecord());
    if (!m_operation.isSingleParam())
        scratch->reset(m_loopKind);
    return m_box->applyTo(scratch.get());
}

GroupOperationDlg::Result GroupOperationDlg::checkOperation(const DevInfo &info, const DevInfo &configured) const
{
    Result r = checkDevice(info, configured, m_loopKind);
    // A group the device does not exchange would be "written" without a
    // single request: refused instead of counted as done.
    if (r.code == Fits && !m_operation.appliesTo(info)) {
        r.code = DoesNotFit;
        r.text = QStringLiteral("Группа параметров \"%1\" не поддерживается устройством").arg(m_operation.name);
    }
    return r;
}

GroupOperationDlg::Result GroupOperationDlg::precheck(QDevice *device) const
{
    const DevInfo info = device->info();
    if (info.isNull())
        return Result();
    return checkOperation(info, device->configuredInfo());
}

QString GroupOperationDlg::targetsText() const
{
    const QString loop = circuitName(m_loopKind, true);
    QString written, refused;
    for (QDevice *d : m_devices) {
        if (isDone(d))
            continue;
        const DevInfo info = d->info();
        // A device never connected has no identification yet.
        const QString model = info.isNull() ? QString() : QStringLiteral(" (%1)").arg(info.name());
        const Result check = precheck(d);
        if (check.code != Fits) {
            refused += QStringLiteral("\"%1\"%2 - %3\n").arg(d->name(), model, check.text);
            continue;
        }
        const QList<int> loops = loopsOfKind(info, m_loopKind);
        QString where;
        if (loops.isEmpty()) {
            where = QStringLiteral("контур %1 будет определён при подключении").arg(loop);
        } else {
            QStringList numbers;
            for (int i : loops)
                numbers << QString::number(i + 1);
            where = QStringLiteral("%1 %2 (%3)")
                        .arg(loops.size() > 1 ? QStringLiteral("контуры") : QStringLiteral("контур"),
                             numbers.join(QStringLiteral(", ")), loop);
        }
        written += QStringLiteral("\"%1\"%2 - %3\n").arg(d->name(), model, where);
    }
    if (written.isEmpty())
        return QStringLiteral("Групповая операция \"%1\" не может быть выполнена ни для одного из устройств:\n\n%2")
            .arg(m_operation.name, refused);
    QString text = QStringLiteral("Групповая операция \"%1\" запишет изменения в следующие устройства:\n\n%2\n")
                       .arg(m_operation.name, written);
    if (!refused.isEmpty())
        text += QStringLiteral("Не будут изменены следующие устройства:\n\n%1\n").arg(refused);
    return text + QStringLiteral("Продолжить?");
}

bool GroupOperationDlg::confirm()
{
    // The devices known to refuse the operation are not touched in this
    // pass: the user agreed to the others only. They are listed with their
    // reasons afterwards, and a repeat works on them as on any failed one.
    QHash<QDevice *, Result> refused;
    bool anyWritten = false;
    for (QDevice *d : m_devices) {
        if (isDone(d))
            continue;
        const Result check = precheck(d);
        if (check.code != Fits)
            refused.insert(d, check);
        else
            anyWritten = true;
    }
    if (!anyWritten) {
        ModalBoxes::warning(this, QStringLiteral("Предупреждение"), targetsText());
        return false;
    }
    if (ModalBoxes::question(this, QStringLiteral("Подтверждение"), targetsText(),
                             {QStringLiteral("Да"), QStringLiteral("Нет")}, 1) != 0)
        return false;
    for (auto it = refused.constBegin(); it != refused.constEnd(); ++it) {
        m_results.insert(it.key(), it.value());
        m_refusedAtConfirmation.insert(it.key());
    }
    return true;
}

void GroupOperationDlg::onOk()
{
    // Nothing reaches a device before the values passed and the user agreed;
    // either refusal leaves the dialog open.
    if (!validate())
        return;
    if (!confirm())
        return;
    if (applyToAll())
        accept();
}

bool GroupOperationDlg::isDone(QDevice *device) const
{
    return m_results.value(device).code == Done;
}

QString GroupOperationDlg::failedDevicesText() const
{
    QString text;
    for (QDevice *d : m_devices) {
        const auto it = m_results.constFind(d);
        if (it != m_results.constEnd() && it->code != Done)
            text += QStringLiteral("\"%1\" - %2\n").arg(d->name(), it->text);
    }
    return text;
}

bool GroupOperationDlg::applyToAll()
{
    for (;;) {
        bool allDone = true;
        for (int i = 0; i < m_devices.size(); ++i) {
            if (!doDevice(m_devices.at(i), i))
                allDone = false;
        }
        if (allDone) {
            ModalBoxes::information(this, QStringLiteral("Информация"),
                                    QStringLiteral("Все изменения успешно сохранены"));
            return true;
        }
        const QString text = QStringLiteral("Не удалось сохранить изменения для следующих устройств:\n\n") +
                             failedDevicesText() +
                             QStringLiteral("\n\nЖелаете ли повторить для них операцию?");
        if (ModalBoxes::question(this, QStringLiteral("Подтверждение"), text,
                                 {QStringLiteral("Да"), QStringLiteral("Нет")}, 1) != 0)
            return true;
    }
}

GroupOperationDlg::Result GroupOperationDlg::checkDevice(const DevInfo &info, const DevInfo &configured,
                                                         int loopKind)
{
    Result r;
    if (!(info.isTavro(110) || info.isTavro(210))) {
        r.code = DoesNotFit;
        r.text = QStringLiteral("Недопустимая модель устройства");
        return r;
    }
    if (info.isTavro(210) && info.firmware <= 2) {
        r.code = DoesNotFit;
        r.text = QStringLiteral("Недопустимая версия прошивки");
        return r;
    }
    if (info.loops().hasCircuitType(loopKind))
        return r;
    const QString loop = circuitName(loopKind, true);
    r.code = DoesNotFit;
    if (!configured.isNull() && configured.loops().hasCircuitType(loopKind)) {
        r.text = QStringLiteral("Отсутствует контур %0. При подключении обнаружилось, что изменилась программа "
                                "устройства или подключено другое устройство (было %1, стало %2)")
                     .replace(QLatin1String("%0"), loop)
                     .arg(configured.loops().circuitsText(), info.loops().circuitsText());
    } else {
        r.text = QStringLiteral("Отсутствует контур ") + loop;
    }
    return r;
}

GroupOperationDlg::Result GroupOperationDlg::checkDevice(QDevice *device) const
{
    return checkDevice(device->info(), device->configuredInfo(), m_loopKind);
}

bool GroupOperationDlg::doDevice(QDevice *device, int index)
{
    MultiStageProgress progress(true, m_devices.size(), false);
    const QString stage = QStringLiteral("Обработка устройства ") + device->name();
    for (int i = 0; i <= index; ++i)
        progress.nextStage(stage);
    if (isDone(device))
        return true;
    // Listed as refused when the user confirmed: its result is stored.
    if (m_refusedAtConfirmation.remove(device))
        return false;

    // What the device model and the queries report about this device goes to
    // its port log, not into one box after another: the summary lists the
    // devices that failed. The error left pending goes there too, so that
    // the next device starts clean.
    DeviceMessagePrinter printer(device);
    Result r;
    if (!device->isOK()) {
        // Connecting starts only from the disconnected state; a device on its
        // way in or out is left alone this time.
        if (!device->isDisconnected() || !device->connect(false)) {
            r.code = ConnectFailed;
            r.text = QStringLiteral("Не удалось соединиться с устройством");
        } else {
            GEH_ASSERT(device->isOK());
        }
    }
    if (r.code == Fits)
        r = checkOperation(device->info(), device->configuredInfo());
    if (r.code == Fits) {
        for (int loop : loopsOfKind(device->info(), m_loopKind)) {
            r = doLoop(device, loop);
            if (r.code != Done)
                break;
        }
    }
    if (geh::ErrorHandler::instance()->hasLastError())
        GEH_SHOW_LAST_ERROR();
    m_results.insert(device, r);
    progress.stop();
    return isDone(device);
}

GroupOperationDlg::Result GroupOperationDlg::doLoop(QDevice *device, int loopNo)
{
    Result r;
    std::unique_ptr<ParamsGroup> read(newRecord());
    if (!m_operation.isSingleParam() && !read->sync(device, 0, loopNo, nullptr, nullptr)) {
        r.code = ConnectFailed;
        r.text = QStringLiteral("Не удалось прочесть текущие параметры");
        return r;
    }
    std::unique_ptr<ParamsGroup> record(read->clone());
    // The values were checked before the first device: a refusal here is
    // the box's own inconsistency; nothing is written then.
    if (!m_box->applyTo(record.get()) || !targetAccepts(device, loopNo, read.get(), record.get())) {
        r.code = DoesNotFit;
        r.text = QStringLiteral("Значения группы \"%1\" недопустимы для контура %2 устройства")
                     .arg(m_operation.name)
                     .arg(loopNo + 1);
        return r;
    }
    const ParamsGroup *previous = m_operation.isSingleParam() ? nullptr : read.get();
    if (!record->sync(device, 1, loopNo, previous, nullptr)) {
        r.code = WriteFailed;
        r.text = QStringLiteral("Не удалось сохранить изменения");
        return r;
    }
    r.code = Done;
    return r;
}

bool GroupOperationDlg::targetAccepts(QDevice *device, int loopNo, const ParamsGroup *read,
                                      const ParamsGroup *record)
{
    // One variable within the box's fixed range: the same on every target.
    if (m_operation.isSingleParam())
        return true;
    // The box the target's own parameters page would show for this loop:
    // loaded with the edited values and applied again, it must give the
    // changed records back unchanged; a value outside the target's range or
    // a choice it lacks comes back different or is refused.
    std::unique_ptr<BaseGB> own(m_operation.createGroupBox(device->info(), m_loopKind, loopNo, this));
    if (!own)
        return false;
    own->hide();
    own->loadFrom(record);
    std::unique_ptr<ParamsGroup> check(read->clone());
    if (!own->applyTo(check.get()))
        return false;
    return !changedRecordRefused(*static_cast<const ds::PGParams *>(read),
                                 *static_cast<const ds::PGParams *>(record),
                                 *static_cast<const ds::PGParams *>(check.get()));
}
