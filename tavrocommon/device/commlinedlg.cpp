/*
 * Builds the fields of the remote-line dialog, fills its lists and, for an existing record, loads
 * the record's values. updateControls shows only the fields of the chosen type, and it runs again
 * on each type change. onOk checks the fields of that type and refuses a name that another
 * connection file already has. It then builds a fresh record from the fields and saves it under
 * the file path kept in m_record. Only after a successful save does m_record take the new values
 * and the dialog accept.
 */
#include "tavrocommon/device/commlinedlg.h"

#include "genTools/errorhandler.h"
#include "guiTools/smallclasses.h"
#include "guiTools/smartlineedit.h"
#include "guiTools/smarttextedit.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The mnemonic in the text (the letter after &) moves focus to buddy.
QLabel *rowLabel(const QString &text, QWidget *buddy)
{
    QLabel *l = new QLabel(text);
    l->setBuddy(buddy);
    return l;
}

// Each item's value goes in as its data, and selected is such a value, not an index: the rate list
// is filled with 9600 as selected.
void fill(QSmartComboBox *list, const QList<QPair<QString, int>> &items, int selected)
{
    for (const auto &item : items)
        list->addItem(item.first, item.second);
    list->setCurrentData(selected);
}

// Compares absolute paths, so a relative path and an absolute path to one file match. An empty
// path never matches, so a record without a file is never taken for another.
bool sameFile(const QString &a, const QString &b)
{
    return !a.isEmpty() && !b.isEmpty() && QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

} // namespace

// m_isNew is fixed by the null record. m_record keeps the caller's copy, including the file path
// that onOk saves to.
CommLineDlg::CommLineDlg(const CommSettings *record) : QBaseDialog(nullptr), m_isNew(record == nullptr)
{
    if (record)
        m_record = *record;
    setWindowTitle(QStringLiteral("%1 удалённое соединение")
                       .arg(m_isNew ? QStringLiteral("Добавить") : QStringLiteral("Изменить")));

    m_name = new QSmartLineEdit;
    m_name->setMinimumWidth(250);
    m_name->setHint(QStringLiteral("Например: ул. Садовая, 12"));
    m_type = new QSmartComboBox;
    m_initStr = new QSmartTextEdit;
    m_phone = new QSmartLineEdit;
    m_phone->setHint(QStringLiteral("Например: 84951234567"));
    m_address = new QSmartLineEdit;
    m_port = new QSmartSpinBox(nullptr, 1, 65535);
    m_rate = new QSmartComboBox;
    m_dataBits = new QSmartComboBox;
    m_parity = new QSmartComboBox;
    m_stopBits = new QSmartComboBox;

    QGroupBox *params = new QGroupBox(tr("Параметры"));
    QGridLayout *grid = new QGridLayout(params);
    grid->addWidget(rowLabel(QStringLiteral("&Наименование соединения:"), m_name), 0, 0);
    grid->addWidget(m_name, 0, 1);
    grid->addWidget(rowLabel(QStringLiteral("&Тип соединения:"), m_type), 1, 0);
    grid->addWidget(m_type, 1, 1);
    m_initLabel = rowLabel(QStringLiteral("Дополнительные команды\n&инициализации модема:"), m_initStr);
    grid->addWidget(m_initLabel, 2, 0, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(m_initStr, 2, 1);
    m_phoneLabel = rowLabel(QStringLiteral("Н&омер телефона:"), m_phone);
    grid->addWidget(m_phoneLabel, 3, 0);
    grid->addWidget(m_phone, 3, 1);
    m_addressLabel = rowLabel(QStringLiteral("IP-&адрес:"), m_address);
    grid->addWidget(m_addressLabel, 4, 0);
    grid->addWidget(m_address, 4, 1);
    m_portLabel = rowLabel(QStringLiteral("TCP-по&рт:"), m_port);
    grid->addWidget(m_portLabel, 5, 0);
    grid->addWidget(m_port, 5, 1);

    m_localGroup = new QGroupBox(tr("Локальный обмен"));
    QFormLayout *form = new QFormLayout(m_localGroup);
    form->addRow(QStringLiteral("&Скорость:"), m_rate);
    form->addRow(QStringLiteral("&Биты данных:"), m_dataBits);
    form->addRow(QStringLiteral("&Контроль чётности:"), m_parity);
    form->addRow(QStringLiteral("Сто&п-биты:"), m_stopBits);

    QVBoxLayout *top = new QVBoxLayout(this);
    top->addWidget(params);
    top->addWidget(m_localGroup);
    top->addStretch();
    top->addLayout(addOkCancelButtons());

    // The lists are filled first, because the record's values loaded below are selected among
    // these items.
    fill(m_type, {{QStringLiteral("CSD"), CommSettings::Csd}, {QStringLiteral("TCP"), CommSettings::Tcp}},
         CommSettings::Csd);
    QList<QPair<QString, int>> rates;
    for (int r : {110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 56000, 57600, 115200, 128000, 256000})
        rates.append({QStringLiteral("%1 бод").arg(r), r});
    fill(m_rate, rates, 9600);
    fill(m_dataBits,
         {{QStringLiteral("5 бит"), 5}, {QStringLiteral("6 бит"), 6}, {QStringLiteral("7 бит"), 7},
          {QStringLiteral("8 бит"), 8}},
         8);
    fill(m_parity,
         {{QStringLiteral("Нет"), 0}, {QStringLiteral("odd"), 1}, {QStringLiteral("even"), 2},
          {QStringLiteral("mark"), 3}, {QStringLiteral("space"), 4}},
         0);
    // Stop bits are kept as the codes 0, 1 and 2 for 1, 1.5 and 2 bits, and parity as the codes
    // 0..4.
    fill(m_stopBits, {{QStringLiteral("1"), 0}, {QStringLiteral("1.5"), 1}, {QStringLiteral("2"), 2}}, 0);

    // A new line keeps the defaults chosen above: CSD, 9600 baud, 8 data bits, no parity and 1
    // stop bit.
    if (!m_isNew) {
        m_name->setValue(m_record.name);
        m_type->setCurrentData(m_record.type);
        // Any type other than CSD loads the address and port. The serial settings load for every
        // type, even where they are hidden.
        if (m_record.type != CommSettings::Csd) {
            m_address->setValue(m_record.hostAddress);
            m_port->setValue(m_record.tcpPort);
        } else {
            m_initStr->setPlainValue(m_record.initStr);
            m_phone->setValue(m_record.number);
        }
        m_rate->setCurrentData(m_record.serial.rate);
        m_dataBits->setCurrentData(m_record.serial.dataBits);
        m_parity->setCurrentData(m_record.serial.parity);
        m_stopBits->setCurrentData(m_record.serial.stopBits);
    }

    // The signal is connected only after loading, so the call below sets the visibility once for
    // the loaded type.
    connect(m_type, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &CommLineDlg::updateControls);
    updateControls();
}

// With no item selected, the type reads as 0; otherwise it is the item's data.
int CommLineDlg::currentType() const
{
    return m_type->currentIndex() < 0 ? 0 : m_type->currentData().toInt();
}

void CommLineDlg::updateControls()
{
    // A type that is neither CSD nor TCP shows the init commands and the local group, but neither
    // the phone nor the address.
    const int t = currentType();
    m_phone->setVisible(t == CommSettings::Csd);
    m_phoneLabel->setVisible(t == CommSettings::Csd);
    m_initStr->setVisible(t != CommSettings::Tcp);
    m_initLabel->setVisible(t != CommSettings::Tcp);
    m_localGroup->setVisible(t != CommSettings::Tcp);
    m_address->setVisible(t == CommSettings::Tcp);
    m_addressLabel->setVisible(t == CommSettings::Tcp);
    m_port->setVisible(t == CommSettings::Tcp);
    m_portLabel->setVisible(t == CommSettings::Tcp);
    // The form of a TCP line is shorter: leave no empty space below it.
    adjustSize();
}

// Another line of the connections folder already has the name. An edited
// line does not count against itself (its own connection file).
bool CommLineDlg::nameTaken(const QString &name) const
{
    const QString wanted = name.toUpper();
    for (const CommSettings &c : CommSettings::loadAll()) {
        // Only an edited line skips its own file; a new line is checked against every record.
        if (!m_isNew && sameFile(c.filePath, m_record.filePath))
            continue;
        if (c.name.toUpper() == wanted)
            return true;
    }
    return false;
}

void CommLineDlg::onOk()
{
    const int t = currentType();
    // Only the fields of the chosen type are checked, and the first failure stops OK.
    if (!m_name->checkValue())
        return;
    if (t == CommSettings::Csd && !m_phone->checkValue())
        return;
    if (t == CommSettings::Tcp) {
        if (!m_address->checkValue())
            return;
        // The port is checked through hasAcceptableInput instead of checkValue, and a failure
        // shows the same warning text.
        if (!m_port->hasAcceptableInput()) {
            showValidationWarning(m_port, QStringLiteral("Поле не заполнено, заполнено не до конца или содержит "
                                                         "недопустимое значение"));
            return;
        }
    }
    // Two lines with one name would make the lookups by name ambiguous, so
    // a rename onto another line's name is refused as well.
    if (nameTaken(m_name->value())) {
        showValidationWarning(m_name, QStringLiteral("Соединение с таким именем уже существует"));
        return;
    }

    // The record keeps only the fields of its type and clears the others (port 0), so a switch
    // from CSD to TCP drops the phone number. The serial settings are still taken from the hidden
    // lists.
    CommSettings r;
    r.type = t;
    r.name = m_name->value();
    r.initStr = t != CommSettings::Tcp ? m_initStr->value() : QString();
    r.number = t == CommSettings::Csd ? m_phone->value() : QString();
    r.hostAddress = t == CommSettings::Tcp ? m_address->value() : QString();
    r.tcpPort = t == CommSettings::Tcp ? quint16(m_port->value()) : quint16(0);
    r.serial = SerialSettings(m_rate->currentData().toInt(), m_dataBits->currentData().toInt(),
                              m_parity->currentData().toInt(), m_stopBits->currentData().toInt());

    // A line that was not written does not exist: the caller must not go on
    // with it, and the input stays here for another try.
    if (!r.save(m_record.filePath)) {
        GEH_SET_LAST_ERROR(QStringLiteral("Ошибка при сохранении изменений"), QString());
        GEH_SHOW_LAST_ERROR();
        return;
    }
    // r was built without a path, so it takes the path it was saved under before it replaces
    // m_record.
    r.filePath = m_record.filePath;
    m_record = r;
    accept();
}
