/*
 * Edits the rise and fall limits in the deviations record of a PG parameter set, where a stored 99
 * stands for an unused limit. loadFrom turns 99 into an unchecked box, and applyTo writes 99 back
 * for an unchecked one. The spin value of an unused limit is therefore not kept.
 */
#include "tavroplus/pages/deltagb.h"

#include "tavrocommon/device/pgparams.h"

#include "guiTools/smallclasses.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>

DeltaGB::DeltaGB(QWidget *parent) : BaseGB(parent)
{
    setTitle(QStringLiteral("Аварийное отклонение"));
    const QString degrees = QStringLiteral(" %1C").arg(QChar(0x00B0));
    auto *riseLabel = new QLabel(
        QStringLiteral("Макс. допустимое ПРЕВЫШЕНИЕ регулируемой температуры (относит. заданного значения):"), this);
    auto *fallLabel = new QLabel(
        QStringLiteral("Макс. допустимое СНИЖЕНИЕ регулируемой температуры (относит. заданного значения):"), this);
    for (QLabel *l : {riseLabel, fallLabel})
        wrapLabel(l, QStringLiteral("(относит. заданного значения):"));
    m_riseUsed = new QCheckBox(QStringLiteral("Используется"), this);
    m_fallUsed = new QCheckBox(QStringLiteral("Используется"), this);
    m_rise = new QSmartSpinBox(this, 0, 99);
    m_fall = new QSmartSpinBox(this, 0, 99);
    m_rise->setSuffix(degrees);
    m_fall->setSuffix(degrees);
    auto *grid = new QGridLayout(this);
    grid->addWidget(riseLabel, 0, 0, 2, 1);
    grid->addWidget(m_riseUsed, 0, 1);
    grid->addWidget(m_rise, 1, 1);
    grid->addWidget(fallLabel, 2, 0, 2, 1);
    grid->addWidget(m_fallUsed, 2, 1);
    grid->addWidget(m_fall, 3, 1);
    grid->setColumnStretch(0, 1);
    for (QCheckBox *c : {m_riseUsed, m_fallUsed}) {
        connect(c, SIGNAL(toggled(bool)), this, SLOT(setEnables()));
        connect(c, SIGNAL(toggled(bool)), this, SLOT(setModified()));
    }
    connect(m_rise, SIGNAL(valueChanged(int)), this, SLOT(setModified()));
    connect(m_fall, SIGNAL(valueChanged(int)), this, SLOT(setModified()));
    // Called once so that each spin box starts out matching its check box.
    setEnables();
}

void DeltaGB::setEnables()
{
    m_rise->setEnabled(m_riseUsed->isChecked());
    m_fall->setEnabled(m_fallUsed->isChecked());
}

void DeltaGB::loadFrom(const ParamsGroup *params)
{
    // The record must be a ds::PGParams; static_cast does not check this.
    const ds::AcceptableDeviations &d = static_cast<const ds::PGParams *>(params)->m_deviations;
    // Values are set before the check boxes, so a stored 99 stays in the disabled spin box.
    // Overshoot 99 shows 99 with Используется cleared; overshoot 5 shows 5 with it checked.
    m_rise->setValue(d.m_overshoot);
    m_fall->setValue(d.m_undershoot);
    m_riseUsed->setChecked(d.m_overshoot != 99);
    m_fallUsed->setChecked(d.m_undershoot != 99);
}

bool DeltaGB::applyTo(ParamsGroup *params)
{
    ds::AcceptableDeviations &d = static_cast<ds::PGParams *>(params)->m_deviations;
    // An unchecked limit writes 99, whatever the spin box shows.
    d.m_overshoot = qint16(m_riseUsed->isChecked() ? m_rise->value() : 99);
    d.m_undershoot = qint16(m_fallUsed->isChecked() ? m_fall->value() : 99);
    return true;
}
