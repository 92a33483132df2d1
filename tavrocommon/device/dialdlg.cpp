/*
 * A modem terminal dialog over an MdmPort. In manual mode, typed AT commands are sent to the port,
 * and lines of the port's modem log arrive as LogEvent events that are appended to the read-only
 * log. The dialog registers as a log receiver in its constructor and unregisters in its
 * destructor, so the port must outlive it. The connect button marks the port Connected and accepts
 * the dialog; cancel goes to the base dialog's handler.
 */
#include "tavrocommon/device/dialdlg.h"

#include "tavrocommon/link/mdmport.h"
#include "tavrocommon/link/portlog.h"

#include "guiTools/smartlineedit.h"
#include "guiTools/smarttextedit.h"

#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCodec>

// A null port is allowed; the dialog then sends nothing and receives no log.
DialDlg::DialDlg(MdmPort *port, QWidget *parent) : QBaseDialog(parent), m_port(port)
{
    setWindowTitle(QStringLiteral("Терминал COM-порта"));
    setWindowIcon(QIcon(QStringLiteral(":term.png")));

    m_manual = new QRadioButton(QStringLiteral("Ручной ввод AT-команд"));
    m_manual->setChecked(true);
    QRadioButton *automatic = new QRadioButton(QStringLiteral("Автоматическое подключение"));
    m_command = new QSmartLineEdit;
    m_commandLabel = new QLabel(QStringLiteral("Команда:"));
    m_log = new QSmartTextEdit;
    m_log->setReadOnly(true);
    m_send = new QPushButton(QStringLiteral("Отправить"));
    m_send->setDefault(true);
    m_connect = new QPushButton(QStringLiteral(" Подключиться "));
    m_connect->setAutoDefault(false);
    m_cancel = new QPushButton(QStringLiteral("Отмена"));
    m_cancel->setAutoDefault(false);

    QGridLayout *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Режим:")), 0, 0);
    grid->addWidget(m_manual, 0, 1);
    grid->addWidget(automatic, 1, 1);
    grid->addWidget(m_commandLabel, 2, 0, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(m_command, 2, 1);
    grid->addWidget(m_send, 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("Лог:")), 3, 0, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(m_log, 3, 1, 5, 1);
    grid->addWidget(m_connect, 3, 2);
    grid->addWidget(m_cancel, 7, 2);

    connect(m_send, &QPushButton::clicked, this, &DialDlg::send);
    connect(m_connect, &QPushButton::clicked, this, QOverload<>::of(&DialDlg::done));
    connect(m_cancel, &QPushButton::clicked, this, &QBaseDialog::onCancel);
    // Both radio buttons have this dialog as parent and are auto-exclusive, so choosing automatic
    // unchecks the manual button and fires this signal too.
    connect(m_manual, &QRadioButton::toggled, this, &DialDlg::updateControls);

    if (m_port)
        m_port->modemLog()->addReceiver(this);
}

DialDlg::~DialDlg()
{
    if (m_port)
        m_port->modemLog()->removeReceiver(this);
}

void DialDlg::send()
{
    const QString text = m_command->value();
    if (text.isEmpty() || !m_port)
        return;
    // The text is encoded with the locale codec and sent with a 3000 timeout value, expecting an
    // OK reply. The field is cleared without waiting for the result.
    m_port->sendCommand(QTextCodec::codecForLocale()->fromUnicode(text), 3000, QStringLiteral("OK"));
    m_command->setValue(QString());
}

void DialDlg::done()
{
    // The port is marked connected whichever mode is chosen.
    if (m_port)
        m_port->setState(MdmPort::Connected);
    accept();
}

void DialDlg::updateControls()
{
    const bool manual = m_manual->isChecked();
    m_command->setEnabled(manual);
    m_send->setEnabled(manual);
    m_connect->setText(manual ? QStringLiteral("Готово") : QStringLiteral("Подключиться"));
}

// Log lines arrive as LogEvent events from the port's modem log and are consumed here; any other
// event goes to the base dialog.
bool DialDlg::event(QEvent *e)
{
    if (e->type() == LogEvent::EventType) {
        m_log->append(static_cast<LogEvent *>(e)->text());
        return true;
    }
    return QBaseDialog::event(e);
}
