/*
 * Edits the allowed excess and shortfall of the regulated pressure in a ds::PGParams. Each limit
 * has a "used" check box that enables its spin box, and an unchecked limit is stored as 200.
 * loadFrom also chooses the label wording from the regulation code, adding "перепада " for a
 * differential regulation. The constructor wraps the labels once for the longer wording and then
 * puts back the short text.
 */
#include "tavroplus/pages/pressuredeltagb.h"

#include "tavroplus/pages/mode245gb.h"

#include "tavrocommon/device/pgparams.h"

#include "guiTools/smallclasses.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>

namespace {

// Device value stored for a limit whose check box is clear.
const int NotUsed = 200;

QString excessText(const QString &difference)
{
    return QStringLiteral("Макс. допустимое ПРЕВЫШЕНИЕ регулируемого %1давления (относит. заданного значения):")
        .arg(difference);
}

QString shortfallText(const QString &difference)
{
    return QStringLiteral("Макс. допустимое СНИЖЕНИЕ регулируемого %1давления (относит. заданного значения):")
        .arg(difference);
}

} // namespace

PressureDeltaGB::PressureDeltaGB(QWidget *parent) : BaseGB(parent)
{
    setTitle(QStringLiteral("Аварийное отклонение"));
    m_excessLabel = new QLabel(excessText(QString()), this);
    m_shortfallLabel = new QLabel(shortfallText(QString()), this);
    m_excessUsed = new QCheckBox(QStringLiteral("Используется"), this);
    m_shortfallUsed = new QCheckBox(QStringLiteral("Используется"), this);
    // Range 1..200 in units of 10 kPa; the suffix "0 кПа" makes the shown number read as kPa, e.g.
    // 15 shows as "150 кПа".
    m_excess = new QSmartSpinBox(this, 1, 200);
    m_shortfall = new QSmartSpinBox(this, 1, 200);
    auto *grid = new QGridLayout(this);
    int row = 0;
    for (QLabel *l : {m_excessLabel, m_shortfallLabel}) {
        const bool excess = l == m_excessLabel;
        QSmartSpinBox *s = excess ? m_excess : m_shortfall;
        // Room for the longer text of a differential regulation.
        const QString difference = QStringLiteral("перепада ");
        l->setText(excess ? excessText(difference) : shortfallText(difference));
        wrapLabel(l, QStringLiteral("(относит. заданного значения):"));
        l->setText(excess ? excessText(QString()) : shortfallText(QString()));
        s->setSuffix(QStringLiteral("0 кПа"));
        // The label spans two rows, with the check box above its spin box in column 1.
        grid->addWidget(l, row, 0, 2, 1);
        grid->addWidget(excess ? m_excessUsed : m_shortfallUsed, row, 1);
        grid->addWidget(s, row + 1, 1);
        row += 2;
    }
    grid->setColumnStretch(0, 1);

    for (QCheckBox *c : {m_excessUsed, m_shortfallUsed}) {
        connect(c, SIGNAL(toggled(bool)), this, SLOT(setModified()));
        // Toggling a check box both marks the group modified and enables or disables its spin box.
        connect(c, SIGNAL(toggled(bool)), this, SLOT(setEnables()));
    }
    for (QSmartSpinBox *s : {m_excess, m_shortfall})
        connect(s, SIGNAL(valueChanged(int)), this, SLOT(setModified()));
    // Initial enable state; both boxes start unchecked, so both spin boxes start disabled.
    setEnables();
}

void PressureDeltaGB::setEnables()
{
    m_excess->setEnabled(m_excessUsed->isChecked());
    m_shortfall->setEnabled(m_shortfallUsed->isChecked());
}

void PressureDeltaGB::loadFrom(const ParamsGroup *params)
{
    const auto *p = static_cast<const ds::PGParams *>(params);
    // Regulation codes 255 and 240 get the "перепада " wording, per isDifferenceRegulation.
    const QString difference =
        isDifferenceRegulation(p->m_mode245.m_regulation) ? QStringLiteral("перепада ") : QString();
    m_excessLabel->setText(excessText(difference));
    m_shortfallLabel->setText(shortfallText(difference));
    const ds::PressureDeviations &d = p->m_pressureDeviations;
    m_excessUsed->setChecked(d.m_overshoot != NotUsed);
    // The spin box is loaded even for an unused limit, so it shows 200 until edited.
    m_excess->setValue(d.m_overshoot);
    m_shortfallUsed->setChecked(d.m_undershoot != NotUsed);
    m_shortfall->setValue(d.m_undershoot);
}

bool PressureDeltaGB::applyTo(ParamsGroup *params)
{
    ds::PressureDeviations &d = static_cast<ds::PGParams *>(params)->m_pressureDeviations;
    // An unchecked limit writes 200 whatever its spin box shows; applyTo never fails.
    d.m_overshoot = qint16(m_excessUsed->isChecked() ? m_excess->value() : NotUsed);
    d.m_undershoot = qint16(m_shortfallUsed->isChecked() ? m_shortfall->value() : NotUsed);
    return true;
}
