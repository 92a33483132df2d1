/*
 * Builds the return-temperature limitation box of one loop and moves its values to and from the
 * record's ds::RWBMParams. The limit spin box, the optional Tg min spin box and their labels are
 * enabled only while the limitation is checked.
 */
#include "tavroplus/pages/reversegb.h"

#include "tavrocommon/device/pgparams.h"

#include "guiTools/smallclasses.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>

ReverseGB::ReverseGB(int loopNo, const DevInfo &info, QWidget *parent) : BaseGB(parent)
{
    setTitle(QStringLiteral("Ограничение Tо"));
    const QString degrees = QStringLiteral(" %1C").arg(QChar(0x00B0));
    m_on = new QCheckBox(QStringLiteral("Включено"), this);
    // Both temperature editors hold 1 to 99 degrees, and loaded values outside that range show
    // clamped.
    m_returnLimit = new QSmartSpinBox(this, 1, 99);
    m_returnLimit->setSuffix(degrees);
    auto *form = new QFormLayout(this);
    form->addRow(m_on);
    auto *limitLabel = new QLabel(QStringLiteral("То огр:"), this);
    form->addRow(limitLabel, m_returnLimit);
    m_labels << limitLabel;
    if (ds::RWBMParams::exchangesMinTg(info, loopNo)) {
        m_hotMin = new QSmartSpinBox(this, 1, 99);
        m_hotMin->setSuffix(degrees);
        auto *hotLabel = new QLabel(QStringLiteral("Тг мин:"), this);
        form->addRow(hotLabel, m_hotMin);
        m_labels << hotLabel;
        connect(m_hotMin, SIGNAL(valueChanged(int)), this, SLOT(setModified()));
    }
    connect(m_on, SIGNAL(toggled(bool)), this, SLOT(setEnables()));
    connect(m_on, SIGNAL(stateChanged(int)), this, SLOT(setModified()));
    connect(m_returnLimit, SIGNAL(valueChanged(int)), this, SLOT(setModified()));
    setEnables();
    // Applied to the checkbox alone; the limit editors still follow its checked state.
    if (info.isTavro(210, 1) && loopNo == 1)
        markUnsupported(m_on, false, true);
}

void ReverseGB::setEnables()
{
    const bool on = m_on->isChecked();
    m_returnLimit->setEnabled(on);
    if (m_hotMin)
        m_hotMin->setEnabled(on);
    setLabelsEnabled(on);
}

void ReverseGB::loadFrom(const ParamsGroup *params)
{
    const ds::RWBMParams &r = static_cast<const ds::PGParams *>(params)->m_rwbm;
    // Any non-zero stored flag checks the box.
    m_on->setChecked(r.m_limitTo != 0);
    m_returnLimit->setValue(r.m_returnTemp);
    if (m_hotMin)
        m_hotMin->setValue(r.m_minTg);
}

bool ReverseGB::applyTo(ParamsGroup *params)
{
    ds::RWBMParams &r = static_cast<ds::PGParams *>(params)->m_rwbm;
    // The flag is written as 255 or 0 and the temperatures as the spin boxes show them, so a
    // clamped value that was read replaces the stored one.
    r.m_limitTo = m_on->isChecked() ? 255 : 0;
    r.m_returnTemp = qint16(m_returnLimit->value());
    if (m_hotMin)
        r.m_minTg = qint16(m_hotMin->value());
    return true;
}
