/*
 * Edits a device's communication and archive settings in a group box whose editors are built to
 * match the device: a Modbus address or a two-byte ID, line speed, stop bits and, for some models,
 * an archive interval. The constructor reads the device once through reload(), which fills the
 * editors with setSettings() and keeps the result in m_read. settings() turns the editors back
 * into a PGSettings, and apply() hands it to applyChanges(), which compares it field by field with
 * m_read. Every device exchange runs under a HardJobLocker on the shared job, and m_modified
 * together with m_wasRead decides whether "Применить" is enabled.
 */
#include "tavroplus/pages/settingsgb.h"

#include "tavroplus/devicelistsaver.h"
#include "tavroplus/pages/hardjob.h"

#include "tavrocommon/device/devinfo.h"
#include "tavrocommon/device/qdevice.h"

#include "genTools/errorhandler.h"
#include "guiTools/smallclasses.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

SettingsGB::SettingsGB(QDevice *d, HardJob &job, QWidget *parent)
    : QGroupBox(QStringLiteral("Настройки"), parent), m_device(d), m_job(job), m_read(d)
{
    // m_read starts from reset values so that its fields are defined before any read succeeds.
    m_read.reset();
    m_modified = false;

    {
        // This only probes the job. If the job cannot be entered, the constructor returns with no
        // editors, buttons or layout, and every editor pointer stays null. The locker is released
        // at the end of the block so that reload() below can take it again.
        HardJobLocker locker(m_job);
        if (!locker.isEntered())
            return;
    }

    const bool mb = d->protocol() == dev::Modbus;
    const DevInfo info = d->info();
    // Only devices that pass this test get an archive interval editor.
    const bool hasInterval = info.isTavro() || info.isMirel(225) || info.isMirelAtLeast(120, 2);

    // A Modbus device is addressed by one number from 1 to 239; any other protocol uses two bytes,
    // edited separately and each 0 to 255.
    if (mb) {
        m_mbAddress = new QSmartSpinBox(this, 1, 239);
    } else {
        m_idHigh = new QSmartSpinBox(this, 0, 255);
        m_idLow = new QSmartSpinBox(this, 0, 255);
    }
    m_speed = new QSmartComboBox(this);
    m_speed->addItem(QStringLiteral("9600 бод"), 9600);
    m_speed->addItem(QStringLiteral("19200 бод"), 19200);
    // The speed can be changed only over Modbus; for other protocols the combo is disabled and
    // only shows the value read.
    m_speed->setEnabled(mb);
    m_stopBits = new QSmartSpinBox(this, 1, 2);
    m_stopBits->setEnabled(m_read.hasStopBits());
    if (hasInterval) {
        m_interval = new QSmartSpinBox(this, 1, 60);
        m_interval->setSuffix(QStringLiteral(" мин"));
        // For one model the interval is shown but disabled.
        m_interval->setEnabled(info.model != 10);
    }

    m_applyButton = new QPushButton(QStringLiteral("Применить"), this);
    m_applyButton->setToolTip(QStringLiteral("Записать параметры в прибор"));
    m_reloadButton = new QPushButton(QStringLiteral("Обновить"), this);
    m_reloadButton->setToolTip(QStringLiteral("Перечитать параметры из прибора"));
    m_factoryButton = new QPushButton(QStringLiteral(" К заводским уставкам "), this);
    m_factoryButton->setToolTip(
        QStringLiteral("Вывести на экран заводские установки\n(в прибор ничего не записывается)"));
    // Nothing to compare a write with before the first read.
    m_applyButton->setEnabled(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_applyButton);
    buttons->addWidget(m_reloadButton);
    buttons->addWidget(m_factoryButton);

    auto *grid = new QGridLayout(this);
    // Row 0 is left empty. The lambda advances row, so the stretch and the button row land below
    // however many editors exist.
    int row = 1;
    auto addRow = [&](const QString &label, QWidget *editor) {
        grid->addWidget(new QLabel(label, this), row, 0);
        grid->addWidget(editor, row, 1);
        ++row;
    };
    if (m_mbAddress)
        addRow(QStringLiteral("Адрес устройства в сети Modbus:"), m_mbAddress);
    if (m_idHigh) {
        addRow(QStringLiteral("IP 1 (старший байт):"), m_idHigh);
        addRow(QStringLiteral("IP 2 (младший байт):"), m_idLow);
    }
    addRow(QStringLiteral("Скорость соединения:"), m_speed);
    addRow(QStringLiteral("Количество стоп-бит:"), m_stopBits);
    if (m_interval)
        addRow(QStringLiteral("Интервал записи в архив:"), m_interval);
    grid->setRowStretch(row++, 10);
    grid->addLayout(buttons, row, 0, 1, 2);

    // The read happens before the change signals below are connected, so filling the editors here
    // calls no setModified().
    reload();

    connect(m_applyButton, &QPushButton::clicked, this, &SettingsGB::apply);
    connect(m_factoryButton, &QPushButton::clicked, this, &SettingsGB::reset);
    connect(m_reloadButton, &QPushButton::clicked, this, &SettingsGB::reload);
    // Editors this protocol or model lacks are null and are skipped.
    for (QSmartSpinBox *spin : {m_mbAddress, m_idHigh, m_idLow, m_stopBits, m_interval})
        if (spin)
            connect(spin, qOverload<int>(&QSpinBox::valueChanged), this, qOverload<>(&SettingsGB::setModified));
    connect(m_speed, qOverload<int>(&QComboBox::currentIndexChanged), this, qOverload<>(&SettingsGB::setModified));
}

void SettingsGB::setSettings(const PGSettings &s)
{
    // Both address forms come from the same 16-bit number. For 785, the two-byte ID shows 785 >> 8
    // = 3 and 785 & 0xFF = 17, while a Modbus address keeps only the low byte.
    if (m_mbAddress)
        m_mbAddress->setValue(s.address.number & 0xFF);
    if (m_idHigh)
        m_idHigh->setValue(s.address.number >> 8);
    if (m_idLow)
        m_idLow->setValue(s.address.number & 0xFF);
    if (m_interval) {
        // The spin box clamps to 1..60, so a stored 0 shows as 1; m_shownInterval records that 1
        // so settings() can tell the value was not edited.
        m_interval->setValue(s.interval);
        m_loadedInterval = s.interval;
        m_shownInterval = m_interval->value();
    }
    if (m_speed)
        m_speed->setCurrentData(int(s.speed));
    if (m_stopBits)
        m_stopBits->setValue(s.stopBits);
}

PGSettings SettingsGB::settings() const
{
    // Starts from reset values, so fields this box has no editor for carry those values rather
    // than anything read.
    PGSettings s(m_device);
    s.reset();
    if (m_mbAddress)
        s.address = DevAddress(true, quint16(m_mbAddress->value() & 0xFF));
    if (m_idHigh && m_idLow)
        s.address = DevAddress(false, quint16(m_idHigh->value() * 256 + m_idLow->value()));
    // An untouched interval gives back the stored value. With 0 loaded and 1 shown, an unchanged
    // spin box yields 0, which equals m_read.interval, so no interval write is sent. For speed,
    // falling back to m_read.speed likewise leaves no difference for applyChanges().
    if (m_interval)
        s.interval = m_interval->value() == m_shownInterval ? m_loadedInterval : quint16(m_interval->value());
    // A speed the list does not offer (a drive read at another line speed)
    // selects no item; it is not a new speed to send.
    if (m_speed)
        s.speed = m_speed->currentIndex() >= 0 ? quint16(m_speed->currentData().toInt()) : m_read.speed;
    if (m_stopBits)
        s.stopBits = quint16(m_stopBits->value());
    return s;
}

void SettingsGB::setModified(bool on)
{
    m_modified = on;
    // Apply stays disabled until a read has succeeded, whatever the editors show.
    if (m_applyButton)
        m_applyButton->setEnabled(on && m_wasRead);
}

void SettingsGB::setModified()
{
    setModified(true);
}

void SettingsGB::reportFailure(const QString &text)
{
    // A failure that happens while the device is disconnecting is not reported.
    if (m_device->connectStatus() == QDevice::Disconnecting)
        return;
    GEH_SET_LAST_ERROR(text, QString());
    GEH_SHOW_LAST_ERROR();
}

void SettingsGB::reload()
{
    if (m_job.jobsCount() > 0)
        return;
    WaitCursor wait;
    HardJobLocker locker(m_job);
    if (!locker.isEntered())
        return;
    // The read goes into a fresh object, so a failed read leaves m_read and the editors as they
    // were.
    PGSettings s(m_device);
    s.reset();
    if (!s.readService()) {
        reportFailure(QStringLiteral("Не удалось прочитать настройки: ошибка при запросе к устройству"));
        return;
    }
    // setSettings() may fire the editors' change signals and mark the box modified, so
    // setModified(false) must come after it for the box to end unmodified.
    setSettings(s);
    m_read = s;
    m_wasRead = true;
    setModified(false);
}

void SettingsGB::reset()
{
    if (m_job.jobsCount() > 0)
        return;
    // Only the editors change: the factory values are shown and nothing is written. The box counts
    // as modified only if those values differ from the last read. setSettings() also resets the
    // interval's loaded and shown pair to the factory value.
    PGSettings factory(m_device);
    factory.reset();
    setSettings(factory);
    setModified(factory != m_read);
}

bool SettingsGB::applyChanges(const PGSettings &wanted, QString *failure, bool *lineChanged)
{
    // The fields are compared in a fixed order, and each differing one goes through m_read's
    // change method. The first failure returns at once, so later fields are not sent.
    if (wanted.address != m_read.address) {
        if (!m_read.changeAddress(wanted.address)) {
            *failure = QStringLiteral("Не удалось обновить адрес или IP: ошибка при запросе к устройству");
            return false;
        }
        *lineChanged = true;
    }
    if (wanted.speed != m_read.speed) {
        if (!m_read.changeSpeed(wanted.speed)) {
            *failure = QStringLiteral("Не удалось обновить скорость соединения: ошибка при запросе к устройству");
            return false;
        }
        *lineChanged = true;
    }
    // An interval change does not alter how the device is reached, so it leaves *lineChanged
    // untouched.
    if (wanted.interval != m_read.interval && !m_read.changeInterval(wanted.interval)) {
        *failure = QStringLiteral("Не удалось обновить интервал записи в архив: ошибка при запросе к устройству");
        return false;
    }
    if (wanted.stopBits != m_read.stopBits) {
        if (!m_read.changeStopBits(wanted.stopBits)) {
            *failure =
                QStringLiteral("Не удалось обновить интервал количество стоп-бит: ошибка при запросе к устройству");
            return false;
        }
        *lineChanged = true;
    }
    return true;
}

void SettingsGB::apply()
{
    // Before the first read there is nothing the editors could be compared
    // with: untouched editors would send their minimum values.
    if (!m_wasRead || m_job.jobsCount() > 0)
        return;
    WaitCursor wait;
    HardJobLocker locker(m_job);
    if (!locker.isEntered())
        return;
    QString failure;
    bool lineChanged = false;
    // lineChanged can be true even when ok is false, if an earlier step succeeded before a later
    // one failed.
    const bool ok = applyChanges(settings(), &failure, &lineChanged);
    // The device is now reached at its new settings: the next start must
    // look for it there.
    if (lineChanged && !m_device->isDemo())
        saveDeviceListOf(m_device);
    if (ok) {
        setModified(false);
        return;
    }
    // After a failure the box stays modified, so Apply remains enabled for another try.
    setModified(true);
    reportFailure(failure);
}
