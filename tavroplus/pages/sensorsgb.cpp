/*
 * Builds the pressure-switch box and maps each switch's open flag in the record's
 * ds::RechargeSensorStates to a two-state combo, with data 0 for closed and 1 for open.
 */
#include "tavroplus/pages/sensorsgb.h"

#include "tavrocommon/device/pgparams.h"

#include "guiTools/smallclasses.h"

#include <QFormLayout>

namespace {

QSmartComboBox *contactCombo(QWidget *parent)
{
    auto *c = new QSmartComboBox(parent);
    c->addItem(QStringLiteral("Замкнут"), 0);
    c->addItem(QStringLiteral("Разомкнут"), 1);
    c->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return c;
}

} // namespace

SensorsGB::SensorsGB(const DevInfo &info, QWidget *parent) : BaseGB(parent)
{
    setTitle(QStringLiteral("Датчики"));
    m_max = contactCombo(this);
    m_min = contactCombo(this);
    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("Датчик давл. при MAX значении:"), m_max);
    form->addRow(QStringLiteral("Датчик давл. при MIN значении:"), m_min);
    // Both combos stay disabled on this device, but applyTo still writes their loaded values back.
    if (info.isTavro(210, 1)) {
        m_max->setEnabled(false);
        m_min->setEnabled(false);
    }
    // Only these two changes mark the box modified.
    connect(m_max, SIGNAL(currentIndexChanged(int)), this, SLOT(setModified()));
    connect(m_min, SIGNAL(currentIndexChanged(int)), this, SLOT(setModified()));
}

void SensorsGB::loadFrom(const ParamsGroup *params)
{
    const ds::RechargeSensorStates &s = static_cast<const ds::PGParams *>(params)->m_rechargeSensors;
    // Any non-zero stored flag selects open.
    m_max->setCurrentData(s.m_pmaxOpens != 0 ? 1 : 0);
    m_min->setCurrentData(s.m_pminOpens != 0 ? 1 : 0);
}

bool SensorsGB::applyTo(ParamsGroup *params)
{
    ds::RechargeSensorStates &s = static_cast<ds::PGParams *>(params)->m_rechargeSensors;
    // Open is written as 255: a stored 1 becomes 255 after apply, while 0 stays 0.
    s.m_pmaxOpens = m_max->currentData().toInt() != 0 ? 255 : 0;
    s.m_pminOpens = m_min->currentData().toInt() != 0 ? 255 : 0;
    return true;
}
