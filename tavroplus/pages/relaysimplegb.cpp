/*
 * Builds the box of one simple relay plus the shared relay editor helpers, and moves its values to
 * and from the SimpleRelay record picked by the box's index. setEnables ties the editors' enabled
 * state to the control choice and, for relay 1 only, tells the parent RelayWidget whether it works
 * by condition. loadFrom and applyTo both require a non-compound relay10::Relay holding this
 * index's entry; otherwise they report a failed assertion and change nothing.
 */
#include "tavroplus/pages/relaysimplegb.h"

#include "tavroplus/pages/relaywidget.h"

#include "tavrocommon/device/relay10.h"

#include "guiTools/smallclasses.h"
#include "genTools/errorhandler.h"
#include "genTools/traces.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

QSmartComboBox *relayStateCombo(QWidget *parent)
{
    auto *c = new QSmartComboBox(parent);
    c->addItem(QStringLiteral("При аварии - замкнут"), 0);
    c->addItem(QStringLiteral("При аварии - разомкнут"), 1);
    return c;
}

// Example: a stored 255 or 1 both select data 1.
void setRelayState(QSmartComboBox *combo, qint16 value)
{
    combo->setCurrentData(value != 0 ? 1 : 0);
}

QSmartSpinBox *relayDelaySpin(QWidget *parent)
{
    auto *s = new QSmartSpinBox(parent, 1, 25);
    s->setSuffix(QStringLiteral(" сек"));
    return s;
}

RelaySimpleGB::RelaySimpleGB(int index, QWidget *parent) : BaseGB(parent), m_index(index)
{
    // Index 0 shows as Реле 1.
    setTitle(QStringLiteral("Реле %1").arg(index + 1));
    m_control = new QSmartComboBox(this);
    m_control->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_control->addItem(QStringLiteral("Выключено"), 0);
    m_control->addItem(QStringLiteral("Включено постоянно"), 1);
    // Only relay 1 gets the third choice, data 2, so relay 2's control holds data 0 and 1 only.
    if (index == 0)
        m_control->addItem(QStringLiteral("Включено по условию"), 2);
    m_protection = new QCheckBox(QStringLiteral("Есть"), this);
    m_protectionState = relayStateCombo(this);
    m_delayOn = relayDelaySpin(this);

    auto *protectionLabel = new QLabel(QStringLiteral("Датчик защиты:"), this);
    auto *delayLabel = new QLabel(QStringLiteral("Задержка при вкл.:"), this);
    // The labels grow sideways so the label column takes the spare width; setLabelsEnabled
    // switches both together.
    for (QLabel *l : {protectionLabel, delayLabel}) {
        l->setSizePolicy(QSizePolicy::MinimumExpanding, l->sizePolicy().verticalPolicy());
        m_labels << l;
    }

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Управление реле:     "), this), 0, 0);
    grid->addWidget(m_control, 0, 1, 1, 2);
    grid->addWidget(protectionLabel, 1, 0);
    grid->addWidget(m_protection, 1, 1);
    grid->addWidget(m_protectionState, 1, 2);
    grid->addWidget(delayLabel, 2, 0);
    grid->addWidget(m_delayOn, 2, 1, 1, 2);
    auto *v = new QVBoxLayout(this);
    v->addLayout(grid);
    v->addStretch();

    connect(m_control, SIGNAL(currentIndexChanged(int)), this, SLOT(setEnables()));
    connect(m_protection, SIGNAL(toggled(bool)), this, SLOT(setEnables()));
    connect(m_control, SIGNAL(currentIndexChanged(int)), this, SLOT(setModified()));
    connect(m_protection, SIGNAL(toggled(bool)), this, SLOT(setModified()));
    connect(m_protectionState, SIGNAL(currentIndexChanged(int)), this, SLOT(setModified()));
    connect(m_delayOn, SIGNAL(valueChanged(int)), this, SLOT(setModified()));
    setEnables();
}

void RelaySimpleGB::setEnables()
{
    // A combo with no current item counts as off, 0.
    const int c = m_control->currentIndex() < 0 ? 0 : m_control->currentData().toInt();
    m_protection->setEnabled(c != 0);
    m_delayOn->setEnabled(c != 0);
    setLabelsEnabled(c != 0);
    m_protectionState->setEnabled(c != 0 && m_protection->isChecked());
    if (m_index == 0) {
        // During construction this runs while the RelayWidget is still building its boxes, so only
        // the flag is stored there and the tab applies it to the schedule later.
        if (auto *tab = qobject_cast<RelayWidget *>(parentWidget()))
            tab->setByCondition(c == 2);
    }
}

void RelaySimpleGB::loadFrom(const ParamsGroup *params)
{
    const auto *r = dynamic_cast<const relay10::Relay *>(params);
    if (!r || r->isCompound() || !r->m_simple[m_index]) {
        geh::ErrorHandler::instance()->assertFailed(GEH_CONTEXT, QStringLiteral("!isCompound()"));
        return;
    }
    const relay10::SimpleRelay &s = *r->m_simple[m_index];
    // Relay 2 has no "by condition" (the device keeps none for it).
    const int c = s.m_backupPump == 0 ? 0 : (m_index == 0 && s.m_byCondition != 0) ? 2 : 1;
    m_control->setCurrentData(c);
    m_protection->setChecked(s.m_protectionSensor != 0);
    setRelayState(m_protectionState, s.m_protectionSensorOpen);
    m_delayOn->setValue(s.m_t1);
}

bool RelaySimpleGB::applyTo(ParamsGroup *params)
{
    GEH_TRACE_SCOPE();
    auto *r = dynamic_cast<relay10::Relay *>(params);
    if (!r || r->isCompound() || !r->m_simple[m_index]) {
        geh::ErrorHandler::instance()->assertFailed(GEH_CONTEXT, QStringLiteral("!isCompound()"));
        return true;
    }
    relay10::SimpleRelay &stored = *r->m_simple[m_index];
    stored.dump(QStringLiteral("old relay"));
    // Edits a copy and assigns it back whole, dumping the record before and after.
    relay10::SimpleRelay s = stored;
    const int c = m_control->currentData().toInt();
    // Flags are written as 1 or 0: control 2 sets both backup and condition, control 1 only
    // backup, and control 0 neither.
    s.m_backupPump = c != 0 ? 1 : 0;
    s.m_byCondition = c == 2 ? 1 : 0;
    s.m_protectionSensor = m_protection->isChecked() ? 1 : 0;
    s.m_protectionSensorOpen = m_protectionState->currentData().toInt() != 0 ? 1 : 0;
    s.m_t1 = qint16(m_delayOn->value());
    s.dump(QStringLiteral("new relay"));
    stored = s;
    stored.dump(QStringLiteral("new relay"));
    return true;
}
