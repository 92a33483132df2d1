/*
 * Builds and runs the dialog that describes a new device connection. The constructor creates the
 * widgets, fills them from the global "Connect/" settings in loadSettings, lays them out in a
 * FlexLayout and only then wires the signals, so that filling the combos cannot run setVisibility
 * while m_layout is still null. Almost every edit reruns setVisibility, which decides from demo
 * mode, protocol, the details switch and the chosen line which rows show, and keeps the address
 * spin box in step with the universal-address box. The line actions edit the stored remote lines
 * through CommLineDlg and refill the line combo. onOk validates the input, builds the device that
 * device() then returns, saves the choices and accepts.
 */
#include "tavrocommon/device/devconnectdlg.h"

#include "tavrocommon/device/commlinedlg.h"
#include "tavrocommon/device/qdevice.h"
#include "tavrocommon/link/connectoptions.h"
#include "tavrocommon/link/portregistry.h"
#include "tavrocommon/query/devaddress.h"

#include "genTools/errorhandler.h"
#include "guiTools/flexlayout.h"
#include "guiTools/modalboxes.h"
#include "guiTools/smallclasses.h"
#include "guiTools/smartlineedit.h"
#include "guiTools/smartsettings.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Text of the first line-combo item; its item data is an empty string, which isRemoteLine reads as
// the direct serial line.
const char *const kDirectLine = "-- Прямое соединение (RS-232 или RS-485) --";
// Protocol codes kept as the item data of m_protocol, saved under Connect/Protocol and passed to
// QDevice::createDevice; the factory-settings path passes 0 instead.
const int kOrvex = 1;
const int kModbus = 2;

void setTextColor(QLabel *label, const QColor &color)
{
    // All three colour groups are set, so the label keeps its colour when the window is inactive
    // or the label is disabled.
    QPalette p = label->palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(g, QPalette::WindowText, color);
    label->setPalette(p);
}

template <typename W> W *named(W *w, const char *name)
{
    // Returns the same pointer, so a widget can be created and named in one expression.
    w->setObjectName(QLatin1String(name));
    return w;
}

// The serial ports of the computer, as device paths that the ports open.
QStringList serialPorts()
{
    QStringList ports;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        ports << info.systemLocation();
    return ports;
}

} // namespace

DevConnectDlg::DevConnectDlg(const QStringList *names, const QString &name)
    : QBaseDialog(nullptr), m_names(names), m_initializing(true), m_savedAddress(239), m_dev(nullptr),
      m_showDetails(true), m_layout(nullptr), m_name(nullptr)
{
    // Without a list of existing names there is no name row; m_name stays null and every later use
    // checks it.
    if (m_names)
        m_name = named(new QSmartLineEdit, "m_name");
    m_protocol = named(new QSmartComboBox, "m_protocol");
    m_demo = named(new QSmartComboBox, "m_demo");
    m_ports = named(new QSmartListBox, "m_ports");
    // Ptys and some adapters are not enumerated: any path may be typed.
    m_portPath = named(new QSmartLineEdit, "m_portPath");
    m_portPath->setHint(QStringLiteral("или путь к порту, например /dev/ttyUSB0"));
    // The port list and the typed path share one layout row, so one visibility call shows or hides
    // both; focus given to the row goes to the list.
    m_portBox = named(new QWidget, "m_portBox");
    QVBoxLayout *portLayout = new QVBoxLayout(m_portBox);
    portLayout->setContentsMargins(0, 0, 0, 0);
    portLayout->addWidget(m_ports);
    portLayout->addWidget(m_portPath);
    m_portBox->setFocusProxy(m_ports);
    m_rate = named(new QSmartComboBox, "m_rate");
    m_universal = named(new QCheckBox(QStringLiteral("&Использовать универсальный адрес Modbus")), "m_universal");
    m_ip1 = named(new QSpinBox, "m_ip1");
    m_ip2 = named(new QSpinBox, "m_ip2");
    m_mbAddress = named(new QSpinBox, "m_mbAddress");
    m_line = named(new QSmartComboBox, "m_line");
    m_lineInfo = named(new QLabel, "m_lineInfo");
    setTextColor(m_lineInfo, Qt::gray);
    m_warning = named(new QLabel(QStringLiteral("Предупреждение! Универсальный адрес\nможно использовать, лишь если в "
                                                "сети\nнаходится одиночное устройство")),
                      "m_warning");
    setTextColor(m_warning, Qt::red);
    // Neither default nor auto-default, so pressing Enter in the dialog does not trigger this
    // button.
    m_detailsButton = named(new QPushButton, "m_detailsButton");
    m_detailsButton->setDefault(false);
    m_detailsButton->setAutoDefault(false);
    m_devType = named(new QSmartComboBox, "m_devType");
    // Firmware version limited to 1..99.
    m_firmware = named(new QSmartSpinBox(nullptr, 1, 99), "m_firmware");
    m_program = named(new QSmartComboBox, "m_program");
    m_battery = named(new QCheckBox(QStringLiteral("С аккумуляторной батареей")), "m_battery");
    createLineButton();

    if (m_name)
        m_name->setValue(name);

    loadSettings();

    m_layout = new FlexLayout;
    if (m_name)
        m_layout->addRow(QStringLiteral("&Наименование:       "), m_name);
    m_layout->addRow(QStringLiteral("&Демонстрационный режим:"), m_demo);
    m_demo->setMinimumWidth(250);
    m_demo->setToolTip(QStringLiteral("В демонстрационном режиме данные генерируются случайным образом и не "
                                      "передаются через порт"));
    m_layout->addRow(QStringLiteral("&Тип устройства:"), m_devType);
    m_layout->addRow(QStringLiteral("&Версия прошивки:"), m_firmware);
    m_layout->addRow(QStringLiteral("Програ&мма:"), m_program);
    m_layout->addRow(QString(), m_battery);
    m_layout->addRow(QStringLiteral("Со&единение:"), m_line, m_lineButton);
    m_layout->addRow(QString(), m_lineInfo);
    m_layout->addRow(QStringLiteral("&Порт:               "), m_portBox);
    m_layout->addRow(QString(), m_detailsButton);
    m_layout->addRow(QStringLiteral("П&ротокол:"), m_protocol);
    m_layout->addRow(QStringLiteral("&Скорость:"), m_rate);
    m_layout->addRow(QString(), m_universal);
    m_layout->addRow(QString(), m_warning);
    m_layout->addRow(QStringLiteral("&Адрес устройства:"), m_mbAddress);
    m_layout->addRow(QStringLiteral("IP&1 (старший байт):"), m_ip1);
    m_layout->addRow(QStringLiteral("IP&2 (младший байт):"), m_ip2);
    m_layout->setRowStretch(m_layout->rowCount(), 10);

    QGroupBox *group = new QGroupBox(QStringLiteral("Параметры"));
    group->setLayout(m_layout);
    QVBoxLayout *top = new QVBoxLayout(this);
    top->addWidget(group);
    top->addLayout(addOkCancelButtons(), 1);
    setWindowTitle(QStringLiteral("Параметры подключения к устройству"));

    // currentIndexChanged is overloaded; QOverload picks the int form for every combo connection
    // below.
    const auto changed = QOverload<int>::of(&QComboBox::currentIndexChanged);
    // These three share one signal and run in connection order: the firmware is reset first, then
    // the programs refilled, so setVisibility checks the battery against the new model's firmware.
    connect(m_devType, changed, this, &DevConnectDlg::updateFirmwareVersion);
    connect(m_devType, changed, this, QOverload<>::of(&DevConnectDlg::fillProgramCombo));
    connect(m_devType, changed, this, &DevConnectDlg::setVisibility);
    // The battery option depends on the firmware too, so a typed version reruns setVisibility.
    connect(m_firmware, QOverload<int>::of(&QSpinBox::valueChanged), this, &DevConnectDlg::setVisibility);
    for (QSmartComboBox *list : {m_program, m_line, m_protocol, m_demo})
        connect(list, changed, this, &DevConnectDlg::setVisibility);
    connect(m_universal, &QCheckBox::stateChanged, this, &DevConnectDlg::setVisibility);
    connect(m_detailsButton, &QPushButton::clicked, this, &DevConnectDlg::toggleDetailsState);
    connect(m_ports, &QListWidget::currentRowChanged, this, [this]() {
        // A port picked in the list replaces one typed by hand.
        if (m_ports->currentRow() >= 0)
            m_portPath->setValue(QString());
        onPortChanged();
    });
    // A typed path counts only when editing finishes (Enter or focus lost), not on each keystroke.
    connect(m_portPath, &QLineEdit::editingFinished, this, &DevConnectDlg::onPortChanged);

    // This first pass runs with m_initializing true, which loads the address spin box from
    // m_savedAddress.
    setVisibility();
}

DevConnectDlg::~DevConnectDlg() = default;

void DevConnectDlg::createLineButton()
{
    m_addAction = new QAction(QIcon(QStringLiteral(":add.png")), QStringLiteral("Добавить"), this);
    m_editAction = new QAction(QIcon(QStringLiteral(":edit.png")), QStringLiteral("Изменить"), this);
    m_delAction = new QAction(QIcon(QStringLiteral(":delete.png")), QStringLiteral("Удалить"), this);
    m_addAction->setObjectName(QStringLiteral("m_addAction"));
    m_editAction->setObjectName(QStringLiteral("m_editAction"));
    m_delAction->setObjectName(QStringLiteral("m_delAction"));
    connect(m_addAction, &QAction::triggered, this, &DevConnectDlg::addLine);
    connect(m_editAction, &QAction::triggered, this, &DevConnectDlg::editLine);
    connect(m_delAction, &QAction::triggered, this, &DevConnectDlg::delLine);

    QMenu *menu = new QMenu(this);
    menu->addAction(m_addAction);
    menu->addAction(m_editAction);
    menu->addAction(m_delAction);
    // The button's main part triggers Add; its arrow opens the menu with all three actions.
    m_lineButton = named(new QToolButton, "m_lineButton");
    m_lineButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_lineButton->setPopupMode(QToolButton::MenuButtonPopup);
    m_lineButton->setMenu(menu);
    m_lineButton->setDefaultAction(m_addAction);
}

QDevice *DevConnectDlg::device() const
{
    // Set only once onOk has built a device; calling earlier trips the assertion.
    GEH_ASSERT(m_dev);
    return m_dev;
}

void DevConnectDlg::loadSettings()
{
    SmartSettings s(SmartSettings::Global);
    // A value under Connect/UseModem is moved to Connect/CommLine, so the read below finds it.
    s.renameKey(QStringLiteral("Connect/UseModem"), QStringLiteral("Connect/CommLine"));

    m_demo->addItem(QStringLiteral("Да"), 1);
    m_demo->addItem(QStringLiteral("Нет"), 0);
    // The stored flag maps to item data 1 (Да) or 0 (Нет).
    m_demo->setCurrentData(s.value(QStringLiteral("Connect/Demo"), false).toBool() ? 1 : 0);

    const QString port = s.value(QStringLiteral("Connect/Port"), QStringLiteral("COM1")).toString();
    const int rate = s.value(QStringLiteral("Connect/Rate"), 19200).toInt();
    const int family = s.value(QStringLiteral("Connect/DevType"), 1).toInt();
    const int model = s.value(QStringLiteral("Connect/Model"), 0).toInt();
    const int firmware = s.value(QStringLiteral("Connect/Firmware"), 0).toInt();
    const int program = s.value(QStringLiteral("Connect/Program"), 0).toInt();
    const int protocol = s.value(QStringLiteral("Connect/Protocol"), kOrvex).toInt();
    const int ip1 = s.value(QStringLiteral("Connect/IP1"), 0).toInt();
    const int ip2 = s.value(QStringLiteral("Connect/IP2"), 1).toInt();
    const int address = s.value(QStringLiteral("Connect/Address"), 239).toInt();
    // Absent: a value that no item has, so that nothing is selected.
    const QVariant commLine = s.value(QStringLiteral("Connect/CommLine"));
    const bool useDefaults = s.value(QStringLiteral("Connect/UseDefaultSettings"), false).toBool();

    const QList<DevInfo> models = DevInfo::supportedModels();
    for (int i = 0; i < models.size(); ++i) {
        // Item data is the index into supportedModels(), which currentModel relies on; the last
        // model matching the stored family and model becomes current.
        m_devType->addItem(models[i].name(QString()), i);
        if (models[i].family == family && models[i].model == model)
            m_devType->setCurrentIndex(i);
    }
    // A stored firmware of 0 means none was saved, so the model's own version is used.
    m_firmware->setValue(firmware != 0 ? firmware : currentModel().firmware);
    fillProgramCombo(program);

    fillLineCombo();
    if (commLine.isValid())
        m_line->setCurrentData(commLine.toString());
    else
        m_line->setCurrentIndex(-1);

    // Only the low byte is kept: a stored 0x1EF gives 0xEF, that is 239.
    m_savedAddress = address & 0xFF;

    m_rate->addItem(QStringLiteral("9600 бод (заводская уставка для протокола \"Orvex\")"), 9600);
    m_rate->addItem(QStringLiteral("19200 бод (заводская уставка для Modbus)"), 19200);
    // Any stored rate other than 9600 selects 19200.
    m_rate->setCurrentIndex(rate == 9600 ? 0 : 1);
    // Two fixed entries: the combo shows them in full.
    m_rate->setMinimumWidth(m_rate->QComboBox::sizeHint().width() + 2 * m_rate->fontMetrics().averageCharWidth());
    m_protocol->addItem(QStringLiteral("Orvex (RS-232)"), kOrvex);
    m_protocol->addItem(QStringLiteral("ModBus RTU (RS-485)"), kModbus);
    m_protocol->setCurrentData(protocol);
    // A stored protocol code that no item has leaves no selection; Orvex, at index 0, is taken
    // then.
    if (m_protocol->currentIndex() < 0)
        m_protocol->setCurrentIndex(0);

    // Sorted, so ports appear by path whatever order the enumeration gives.
    m_ports->setSortingEnabled(true);
    for (const QString &p : serialPorts())
        m_ports->addItem(p, QVariant());
    const QList<QListWidgetItem *> found = m_ports->findItems(port, Qt::MatchExactly);
    if (!found.isEmpty())
        m_ports->setCurrentItem(found.first());
    else {
        // A saved port that is no longer listed falls back to the first row.
        m_ports->setCurrentRow(0);
        // A path typed last time that the enumeration does not list.
        if (port.contains(QLatin1Char('/')))
            m_portPath->setValue(port);
    }

    // The universal box starts checked when the saved address's low byte is the universal Modbus
    // address.
    m_universal->setChecked((address & 0xFF) == DevAddress::UniversalMbAddress);
    m_ip1->setRange(0, 255);
    m_ip2->setRange(0, 255);
    m_ip1->setValue(ip1);
    m_ip2->setValue(ip2);
    // Connect/UseDefaultSettings true starts the dialog in factory-settings mode with the detail
    // rows hidden.
    m_showDetails = !useDefaults;
}

void DevConnectDlg::fillLineCombo()
{
    // Rebuilt from the stored lines on each call, so additions, edits and deletions show; the
    // selection is lost, and every caller sets it again.
    m_line->clear();
    m_line->addItem(QString::fromUtf8(kDirectLine), QString());
    m_lines = CommSettings::loadAll();
    for (const CommSettings &c : m_lines) {
        // Each line is inserted at index 1, right after the direct entry, so the stored order is
        // reversed: lines A, B, C show as C, B, A. The tooltip goes to the item just inserted.
        m_line->insertItem(1, c.name, c.name);
        m_line->setItemData(1, c.description(), Qt::ToolTipRole);
    }
}

CommSettings DevConnectDlg::currentLine() const
{
    // The selection is matched by name; the direct entry, no selection or a name no stored line
    // has give a default-constructed CommSettings.
    if (m_line->currentIndex() >= 0) {
        const QString name = m_line->currentData().toString();
        for (const CommSettings &c : m_lines)
            if (c.name == name)
                return c;
    }
    return CommSettings();
}

DevInfo DevConnectDlg::currentModel() const
{
    const QList<DevInfo> models = DevInfo::supportedModels();
    // No selection or an index outside supportedModels() gives a cleared DevInfo, which
    // fillProgramCombo treats as offering no programs.
    const int i = m_devType->currentIndex() < 0 ? -1 : m_devType->currentData().toInt();
    if (i < 0 || i >= models.size()) {
        DevInfo none;
        none.clear();
        return none;
    }
    return models[i];
}

bool DevConnectDlg::isRemoteLine() const
{
    // Remote means a selected item with non-empty data; the direct entry and no selection both
    // count as direct.
    return m_line->currentIndex() >= 0 && !m_line->currentData().toString().isEmpty();
}

QString DevConnectDlg::chosenPort() const
{
    const QString typed = m_portPath->value().trimmed();
    if (!typed.isEmpty())
        return typed;
    return m_ports->currentItem() ? m_ports->currentItem()->text() : QString();
}

void DevConnectDlg::hideDetailRows()
{
    // Every detail row starts hidden; the calls in setVisibility show only those its conditions
    // allow.
    for (QWidget *w : std::initializer_list<QWidget *>{m_protocol, m_rate, m_universal, m_warning, m_mbAddress,
                                                        m_ip1, m_ip2, m_lineInfo})
        m_layout->setVisibility(w, false);
}

void DevConnectDlg::setVisibility()
{
    const bool demo = m_demo->currentData().toInt() != 0;
    const DevInfo model = currentModel();
    // A demo drive speaks Modbus: show it so, without another pass here.
    if (demo && model.family == DevInfo::Mirel && m_protocol->currentData().toInt() != kModbus) {
        const QSignalBlocker block(m_protocol);
        m_protocol->setCurrentData(kModbus);
    }
    const bool modbus = m_protocol->currentData().toInt() == kModbus;
    const bool universal = m_universal->isChecked();
    // Detail rows show only outside demo mode and while the details switch is on.
    const bool advanced = m_showDetails && !demo;
    const bool remote = isRemoteLine();
    const CommSettings line = currentLine();
    const bool notTcp = line.type != CommSettings::Tcp;
    // Edit and delete need a stored line to act on, and are never offered in demo mode.
    const bool lineChosen = !demo && !line.name.isEmpty();

    hideDetailRows();
    // Orvex runs at 9600 only: the rate is forced to that item here and disabled below.
    if (!modbus) {
        m_rate->setCurrentIndex(0);
        GEH_CHECK(m_rate->currentData().toInt() == 9600);
    }

    // The model rows show only in demo mode, where the model is chosen by hand instead of being
    // read from a device.
    for (QWidget *w : std::initializer_list<QWidget *>{m_devType, m_firmware, m_program, m_battery})
        m_layout->setVisibility(w, demo);
    // A model and firmware that cannot have a battery also clear the box, so onOk never builds
    // such a demo device with one.
    const bool battery = DevInfo::canHaveBattery(model.family, model.model, m_firmware->value());
    m_battery->setEnabled(battery);
    if (!battery)
        m_battery->setChecked(false);

    m_layout->setVisibility(m_detailsButton, !demo);
    // The button names the mode a click switches to.
    m_detailsButton->setText(advanced ? QStringLiteral("Использовать заводские уставки...")
                                      : QStringLiteral("Дополнительные параметры..."));
    // The port row shows for every line type except TCP.
    m_layout->setVisibility(m_portBox, notTcp && !demo);
    m_layout->setVisibility(m_line, !demo);
    m_addAction->setEnabled(!demo);
    m_editAction->setEnabled(lineChosen);
    m_delAction->setEnabled(lineChosen);
    m_layout->setVisibility(m_lineInfo, lineChosen);
    if (!demo)
        m_lineInfo->setText(line.description());
    m_layout->setVisibility(m_protocol, advanced);
    // No rate row on a remote line: onOk sets serial settings only on the direct line.
    m_layout->setVisibility(m_rate, advanced && !remote);
    m_rate->setEnabled(modbus);
    m_layout->setVisibility(m_universal, advanced && modbus);
    m_layout->setVisibility(m_warning, advanced && modbus && universal);
    m_layout->setVisibility(m_mbAddress, advanced && modbus);
    m_mbAddress->setEnabled(!universal);
    m_layout->setVisibility(m_ip1, advanced && !modbus);
    m_layout->setVisibility(m_ip2, advanced && !modbus);

    const int universalAddress = DevAddress::UniversalMbAddress;
    // Checking the box saves the typed address and pins the spin box to the universal one.
    // Unchecking (value still universal) or the first pass takes the next branch but one and
    // restores the saved address, 239 if the saved one was universal. Example: 17 typed, box
    // checked: m_savedAddress becomes 17; box unchecked: the spin box shows 17 again.
    if (universal) {
        // On the first pass the spin box holds no user value yet, so m_savedAddress keeps the
        // loaded one.
        if (!m_initializing && m_mbAddress->value() != universalAddress)
            m_savedAddress = m_mbAddress->value();
        m_mbAddress->setRange(universalAddress, universalAddress);
        m_mbAddress->setValue(universalAddress);
    } else if (!m_initializing && m_mbAddress->value() != universalAddress) {
        m_mbAddress->setRange(1, 239);
    } else {
        m_mbAddress->setRange(1, 239);
        m_mbAddress->setValue(m_savedAddress == universalAddress ? 239 : m_savedAddress);
    }

    // Cleared after the first pass, so later passes keep the address the user typed.
    m_initializing = false;
    m_layout->updateLabelState();
}

void DevConnectDlg::toggleDetailsState()
{
    m_showDetails = !m_showDetails;
    setVisibility();
}

void DevConnectDlg::addLine()
{
    CommLineDlg dlg;
    // Cancelling leaves the line combo and its selection untouched.
    if (dlg.exec() != QDialog::Accepted)
        return;
    const CommSettings line = dlg.settings();
    // Refilled so the new line appears, then selected by the name it was saved under.
    fillLineCombo();
    m_line->setCurrentData(line.name);
}

void DevConnectDlg::editLine()
{
    const CommSettings current = currentLine();
    // The dialog starts from the selected line's settings.
    CommLineDlg dlg(&current);
    if (dlg.exec() != QDialog::Accepted)
        return;
    const CommSettings line = dlg.settings();
    // Selected again by the name returned from the dialog, which may differ from the old one.
    fillLineCombo();
    m_line->setCurrentData(line.name);
}

QStringList DevConnectDlg::lineUsers(const CommSettings &line) const
{
    QStringList users;
    // Names compare case-insensitively, so a line "Modem1" is in use by a device on "MODEM1".
    const QString wanted = line.name.toUpper();
    for (QDevice *d : m_devices) {
        // Null entries and demo devices use no line and are skipped.
        if (!d || d->isDemo())
            continue;
        const CommSettings used = d->connectOptions().line;
        // Devices with no line (type None) or an unnamed one never match.
        if (used.type != CommSettings::None && !used.name.isEmpty() && used.name.toUpper() == wanted)
            users << d->name();
    }
    return users;
}

void DevConnectDlg::delLine()
{
    const CommSettings line = currentLine();
    // Devices on a deleted line would be left without one and dropped
    // from the device list at the next start.
    const QStringList users = lineUsers(line);
    if (!users.isEmpty()) {
        ModalBoxes::warning(this, QStringLiteral("Предупреждение"),
                            QStringLiteral("Удалённое соединение \"%1\" используется устройствами: %2.\n"
                                           "Удалить его нельзя.")
                                .arg(line.name, users.join(QStringLiteral(", "))));
        return;
    }
    // Only Yes deletes; No (the default) and a closed box keep the line.
    const int answer = ModalBoxes::question(
        this, QStringLiteral("Подтверждение"),
        QStringLiteral("Вы действительно хотите удалить удаленное соединение \"%1\"?").arg(line.name),
        {QStringLiteral("Да"), QStringLiteral("Нет")}, 1);
    if (answer != 0)
        return;
    // remove() deletes the line's file; on false the line stays and the error names that file.
    if (line.remove()) {
        fillLineCombo();
        // After a deletion the direct line is selected.
        m_line->setCurrentIndex(0);
    } else {
        GEH_SET_LAST_ERROR(QStringLiteral("Не удалось удалить файл \"%1\"").arg(line.fileName(true)), QString());
        GEH_SHOW_LAST_ERROR();
    }
}

void DevConnectDlg::onPortChanged()
{
    // The chosen port is mapped to connect options: a port that stands for a CSD line selects that
    // line, any other recognised port selects the direct line, and one that maps to neither leaves
    // the line combo as it was.
    const ConnectOptions options = PortRef::connectOptions(chosenPort());
    if (!options.portName().isEmpty() || !options.line.name.isEmpty()) {
        if (!options.line.name.isEmpty() && options.line.type == CommSettings::Csd)
            m_line->setCurrentData(options.line.name);
        else
            m_line->setCurrentIndex(0);
    }
    setVisibility();
}

void DevConnectDlg::updateFirmwareVersion()
{
    // A new model resets the firmware to that model's version, replacing any typed value.
    m_firmware->setValue(currentModel().firmware);
}

void DevConnectDlg::fillProgramCombo(int currentValue)
{
    // The selection is read before clear() drops it.
    const QVariant remembered = m_program->currentIndex() >= 0 ? m_program->currentData() : QVariant();
    m_program->clear();
    const DevInfo model = currentModel();
    const QList<ProgramInfo> programs = model.isNull() ? QList<ProgramInfo>() : model.supportedPrograms();
    for (const ProgramInfo &p : programs) {
        m_program->addItem(p.programName(), p.number);
        // A known program number selects its item as the list is filled.
        if (currentValue != tavro::ProgramUnknown && p.number == currentValue)
            m_program->setCurrentIndex(m_program->count() - 1);
    }
    // ProgramUnknown, which the slot receives on a model change, reselects the previous program by
    // its number; with no previous selection nothing is selected.
    if (currentValue == tavro::ProgramUnknown) {
        if (remembered.isValid())
            m_program->setCurrentData(remembered);
        else
            m_program->setCurrentIndex(-1);
    }
}

bool DevConnectDlg::checkDirectLine()
{
    const bool demo = m_demo->currentData().toInt() != 0;
    // Refused only for a direct line outside demo mode when no port was enumerated and none was
    // typed.
    if (!demo && !isRemoteLine() && m_ports->count() == 0 && m_portPath->value().trimmed().isEmpty()) {
        ModalBoxes::warning(nullptr, QStringLiteral("Предупреждение"),
                            QStringLiteral("Прямое соединение установить не удастся, так как на вашем компьютере "
                                           "не обнаружено ни одного COM-порта"));
        return false;
    }
    return true;
}

void DevConnectDlg::onOk()
{
    const bool demo = m_demo->currentData().toInt() != 0;
    if (m_name) {
        // Blanks around a name are no part of it; a name of blanks only is
        // refused as an empty one.
        m_name->setValue(m_name->value().trimmed());
        // Trimmed before the check, so a name of blanks is refused as empty.
        if (!m_name->checkValue())
            return;
        // Compared upper-cased, so a name that differs from an existing one only in letter case is
        // refused.
        for (const QString &n : *m_names) {
            if (n.toUpper() == m_name->value().toUpper()) {
                ModalBoxes::warning(this, QStringLiteral("Валидация"),
                                    QStringLiteral("Устройство с таким наименованием уже есть в списке"));
                m_name->setFocus();
                return;
            }
        }
    }
    // The model rows are visible only in demo mode, so type and program are checked only then.
    if (!m_devType->isHidden() && (!m_devType->checkValue() || !m_program->checkValue()))
        return;
    if (!checkDirectLine())
        return;
    const CommSettings line = currentLine();
    const bool remote = isRemoteLine();
    // A non-TCP line outside demo mode with no port typed and none chosen falls to the port list's
    // own check.
    if (line.type != CommSettings::Tcp && !demo && chosenPort().isEmpty() && !m_ports->checkValue())
        return;

    // A hidden port row (TCP line or demo mode) gives an empty port, which is also what gets
    // saved.
    const QString port = m_portBox->isHidden() ? QString() : chosenPort();
    const int protocol = m_protocol->currentData().toInt();
    // Orvex packs the two bytes: IP1 = 1, IP2 = 2 gives 1 * 256 + 2 = 258. Modbus takes the
    // universal address when checked, else the spin box's low byte.
    const DevAddress address =
        protocol == kOrvex ? DevAddress(false, quint16(m_ip1->value() * 256 + m_ip2->value()))
                           : DevAddress(true, quint16(m_universal->isChecked() ? DevAddress::UniversalMbAddress
                                                                               : m_mbAddress->value() & 0xFF));
    if (demo) {
        const DevInfo model = currentModel();
        m_dev = QDevice::createDemoDevice(DevInfo(model.family, model.model, m_firmware->value(),
                                                  m_program->currentData().toInt(), m_battery->isChecked()));
    } else {
        ConnectOptions options(port);
        if (remote)
            options.line = line;
        // Factory-settings mode ignores the detail widgets and passes protocol 0 with Modbus
        // address 255.
        if (m_showDetails)
            m_dev = QDevice::createDevice(options, protocol, address);
        else
            m_dev = QDevice::createDevice(options, 0, DevAddress(true, 255));
        // The serial rate is set only on the direct line.
        if (!remote)
            m_dev->setSerialSettings(SerialSettings::withRate(m_rate->currentData().toInt()));
    }
    if (m_name) {
        m_dev->setName(m_name->value());
        // The device is told its name changed only when the dialog has a name row.
        m_dev->notifyChanged();
    }

    SmartSettings s(SmartSettings::Global);
    s.setValue(QStringLiteral("Connect/DevType"), currentModel().family);
    s.setValue(QStringLiteral("Connect/Demo"), demo);
    s.setValue(QStringLiteral("Connect/Port"), port);
    s.setValue(QStringLiteral("Connect/CommLine"),
               m_line->currentIndex() >= 0 ? m_line->currentData().toString() : QString());
    // Protocol, rate and address are saved only when the detail rows were in use; factory-settings
    // mode keeps the previous values for the next run.
    if (m_showDetails) {
        s.setValue(QStringLiteral("Connect/Protocol"), protocol);
        s.setValue(QStringLiteral("Connect/Rate"), m_rate->currentData().toInt());
        if (protocol == kOrvex) {
            s.setValue(QStringLiteral("Connect/IP1"), m_ip1->value());
            s.setValue(QStringLiteral("Connect/IP2"), m_ip2->value());
        } else {
            s.setValue(QStringLiteral("Connect/Address"), int(address.number & 0xFF));
        }
    }
    s.setValue(QStringLiteral("Connect/UseDefaultSettings"), !m_showDetails);
    accept();
}
