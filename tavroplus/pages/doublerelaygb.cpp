/*
 * Edits one half of a compound relay record. The first box (isFirst()) covers the backup pump
 * settings of relay10::DoubleRelay, and the other box covers the main pump settings of the same
 * record. The control combo carries codes as item data: 0 failure indication, 1 off, 3 on, 4 on by
 * condition. setEnables, loadFrom and applyTo all work from those codes. The first box builds mode
 * radio buttons and the other builds protection sensor and delay widgets, so the code guards the
 * other layout's widgets with isFirst() or null checks.
 */
#include "tavroplus/pages/doublerelaygb.h"

#include "tavroplus/pages/relaysimplegb.h"
#include "tavroplus/pages/relaywidget.h"

#include "tavrocommon/device/relay10.h"

#include "guiTools/smallclasses.h"
#include "genTools/errorhandler.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

DoubleRelayGB::DoubleRelayGB(int index, QWidget *parent) : BaseGB(parent), m_index(index)
{
    setTitle(QStringLiteral("Реле %1").arg(index + 1));
    m_control = new QSmartComboBox(this);
    m_control->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Управление реле:     "), this), 0, 0);
    grid->addWidget(m_control, 0, 1, 1, 2);
    // Labels made through this helper go into m_labels, so setLabelsEnabled greys them along with
    // their widgets. The control label is left out and stays enabled.
    auto label = [this](const QString &text) {
        auto *l = new QLabel(text, this);
        m_labels << l;
        return l;
    };
    m_run = new QCheckBox(QStringLiteral("Есть"), this);
    m_runState = relayStateCombo(this);
    if (isFirst()) {
        m_control->addItem(QStringLiteral("Управление резервным насосом"), 3);
        m_control->addItem(QStringLiteral("Индикация отказа"), 0);
        m_control->addItem(QStringLiteral("Выключено"), 1);
        m_uniform = new QRadioButton(QStringLiteral("Равномерный"), this);
        m_emergency = new QRadioButton(QStringLiteral("Аварийный"), this);
        grid->addWidget(label(QStringLiteral("Режим:")), 1, 0);
        grid->addWidget(m_uniform, 1, 1, 1, 2);
        grid->addWidget(m_emergency, 2, 1, 1, 2);
        grid->addWidget(label(QStringLiteral("Датчик работы:")), 3, 0);
        grid->addWidget(m_run, 3, 1);
        grid->addWidget(m_runState, 3, 2);
    } else {
        m_control->addItem(QStringLiteral("Включено постоянно"), 3);
        m_control->addItem(QStringLiteral("Включено по условию"), 4);
        m_control->addItem(QStringLiteral("Выключено"), 1);
        m_protection = new QCheckBox(QStringLiteral("Есть"), this);
        m_protectionState = relayStateCombo(this);
        m_delayOn = relayDelaySpin(this);
        m_delayOff = relayDelaySpin(this);
        grid->addWidget(label(QStringLiteral("Датчик защиты:")), 1, 0);
        grid->addWidget(m_protection, 1, 1);
        grid->addWidget(m_protectionState, 1, 2);
        grid->addWidget(label(QStringLiteral("Датчик работы:")), 2, 0);
        grid->addWidget(m_run, 2, 1);
        grid->addWidget(m_runState, 2, 2);
        grid->addWidget(label(QStringLiteral("Задержка при вкл.:")), 3, 0);
        grid->addWidget(m_delayOn, 3, 1, 1, 2);
        grid->addWidget(label(QStringLiteral("Задержка при выкл.:")), 4, 0);
        grid->addWidget(m_delayOff, 4, 1, 1, 2);
    }
    auto *v = new QVBoxLayout(this);
    v->addLayout(grid);
    v->addStretch();

    connect(m_control, SIGNAL(currentIndexChanged(int)), this, SLOT(setEnables()));
    if (m_protection)
        connect(m_protection, SIGNAL(toggled(bool)), this, SLOT(setEnables()));
    connect(m_run, SIGNAL(toggled(bool)), this, SLOT(setEnables()));
    connect(m_control, SIGNAL(currentIndexChanged(int)), this, SLOT(setModified()));
    if (m_uniform)
        connect(m_uniform, SIGNAL(toggled(bool)), this, SLOT(setModified()));
    if (m_protection) {
        connect(m_protection, SIGNAL(toggled(bool)), this, SLOT(setModified()));
        connect(m_protectionState, SIGNAL(currentIndexChanged(int)), this, SLOT(setModified()));
    }
    connect(m_run, SIGNAL(toggled(bool)), this, SLOT(setModified()));
    connect(m_runState, SIGNAL(currentIndexChanged(int)), this, SLOT(setModified()));
    for (QSmartSpinBox *s : {m_delayOn, m_delayOff}) {
        if (s)
            connect(s, SIGNAL(valueChanged(int)), this, SLOT(setModified()));
    }
    setEnables();
}

void DoubleRelayGB::setEnables()
{
    // With no entry selected the code counts as 1, off, so everything below is disabled.
    const int c = m_control->currentIndex() < 0 ? 1 : m_control->currentData().toInt();
    // Only codes 3 and 4 enable the sensors and settings; failure indication and off disable them.
    const bool active = c == 3 || c == 4;
    if (isFirst()) {
        m_uniform->setEnabled(active);
        m_emergency->setEnabled(active);
    } else {
        m_protection->setEnabled(active);
        m_delayOn->setEnabled(active);
        m_delayOff->setEnabled(active);
        // A sensor state combo is enabled only while its sensor is present and the relay is
        // active.
        m_protectionState->setEnabled(active && m_protection->isChecked());
        // The parent tab is told whether the relay runs by condition: code 4 passes true.
        if (auto *tab = qobject_cast<RelayWidget *>(parentWidget()))
            tab->setByCondition(c == 4);
    }
    m_run->setEnabled(active);
    m_runState->setEnabled(active && m_run->isChecked());
    setLabelsEnabled(active);
}

void DoubleRelayGB::loadFrom(const ParamsGroup *params)
{
    const auto *r = dynamic_cast<const relay10::Relay *>(params);
    // Both halves need a compound relay record; any other record is reported and left alone.
    if (!r || !r->isCompound()) {
        geh::ErrorHandler::instance()->assertFailed(GEH_CONTEXT, QStringLiteral("isCompound()"));
        return;
    }
    const relay10::DoubleRelay &d = *r->m_double;
    if (isFirst()) {
        // The failure flag wins over the backup pump flag. Failure indication set gives 0,
        // otherwise backup pump set gives 3, otherwise 1.
        m_control->setCurrentData(d.m_failureIndication != 0 ? 0 : d.m_backupPump != 0 ? 3 : 1);
        // Both radio buttons share this parent, so checking one unchecks the other.
        if (d.m_equalWear != 0)
            m_uniform->setChecked(true);
        else
            m_emergency->setChecked(true);
        m_run->setChecked(d.m_backupRunSensor != 0);
        setRelayState(m_runState, d.m_backupRunSensorOpen);
    } else {
        // Main pump 0 gives off (1); otherwise the by-condition flag chooses 4 over 3.
        m_control->setCurrentData(d.m_mainPump == 0 ? 1 : d.m_byCondition != 0 ? 4 : 3);
        m_protection->setChecked(d.m_protectionSensor != 0);
        setRelayState(m_protectionState, d.m_protectionSensorOpen);
        m_run->setChecked(d.m_runSensor != 0);
        setRelayState(m_runState, d.m_runSensorOpen);
        m_delayOn->setValue(d.m_t1);
        m_delayOff->setValue(d.m_t1Second);
    }
}

bool DoubleRelayGB::applyTo(ParamsGroup *params)
{
    auto *r = dynamic_cast<relay10::Relay *>(params);
    if (!r || !r->isCompound()) {
        geh::ErrorHandler::instance()->assertFailed(GEH_CONTEXT, QStringLiteral("isCompound()"));
        return true;
    }
    relay10::DoubleRelay &d = *r->m_double;
    // The codes are read back here. On the second box, code 4 writes main pump 1 and by-condition
    // 1, while code 1 writes both as 0.
    const int c = m_control->currentData().toInt();
    // A state combo with non-zero data stores 1 in the matching open flag.
    const qint16 runOpen = m_runState->currentData().toInt() != 0 ? 1 : 0;
    if (isFirst()) {
        // On the first box at most one of these two flags is 1: code 0 sets failure indication,
        // code 3 sets the backup pump, and code 1 sets neither.
        d.m_failureIndication = c == 0 ? 1 : 0;
        d.m_backupPump = c == 3 ? 1 : 0;
        d.m_equalWear = m_uniform->isChecked() ? 1 : 0;
        d.m_backupRunSensor = m_run->isChecked() ? 1 : 0;
        d.m_backupRunSensorOpen = runOpen;
    } else {
        d.m_mainPump = c == 3 || c == 4 ? 1 : 0;
        d.m_byCondition = c == 4 ? 1 : 0;
        d.m_protectionSensor = m_protection->isChecked() ? 1 : 0;
        d.m_protectionSensorOpen = m_protectionState->currentData().toInt() != 0 ? 1 : 0;
        d.m_runSensor = m_run->isChecked() ? 1 : 0;
        d.m_runSensorOpen = runOpen;
        // The delays are written from the spin boxes as 16-bit values.
        d.m_t1 = qint16(m_delayOn->value());
        d.m_t1Second = qint16(m_delayOff->value());
    }
    return true;
}
