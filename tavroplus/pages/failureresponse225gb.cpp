/*
 * Edits how the drive reacts to failures on a device with a battery: the mains reaction, the
 * battery reaction and the emergency position. Each change of the mains choice reruns
 * onActionOnPowerSupplyFailChanged, which narrows the battery list. The constructor also runs it
 * once, so the two lists agree from the start. loadFrom maps the stored values onto the item data,
 * and applyTo rebuilds the whole record through its constructor.
 */
#include "tavroplus/pages/failureresponse225gb.h"

#include "tavrocommon/device/pgparams.h"

#include "guiTools/flexlayout.h"
#include "guiTools/smallclasses.h"

namespace {

// These are the item data of the emergency and keep-position reactions, shared by both lists; the
// regulating item uses the record's Control constant instead.
const int Emergency = 0;
const int Keep = 15;

} // namespace

FailureResponse225GB::FailureResponse225GB(QWidget *parent) : BaseGB(parent)
{
    setTitle(QStringLiteral("Поведение при отказах"));
    const QString emergency = QStringLiteral("Перевести ЭИМ в аварийное положение");
    const QString keep = QStringLiteral("Оставить ЭИМ в текущем положении");
    m_mains = new QSmartComboBox(this);
    m_mains->addItem(emergency, Emergency);
    // Only the mains list offers regulating; the battery list never holds it.
    m_mains->addItem(QStringLiteral("Режим регулирования"), ds::FailureResponse225::Control);
    m_mains->addItem(keep, Keep);
    m_battery = new QSmartComboBox(this);
    m_battery->addItem(emergency, Emergency);
    m_battery->addItem(keep, Keep);
    m_position = new QSmartSpinBox(this, 0, 100);
    m_position->setSuffix(QStringLiteral(" %"));

    auto *flex = new FlexLayout;
    setLayout(flex);
    flex->addRow(QStringLiteral("При пропадании питания от сети:"), m_mains);
    flex->addRow(QStringLiteral("При разрядке АКБ:"), m_battery);
    flex->addRow(QStringLiteral("Аварийное положение ЭИМ:"), m_position);
    flex->setRowStretch(flex->rowCount(), 1);

    connect(m_mains, SIGNAL(currentIndexChanged(int)), this, SLOT(setModified()));
    connect(m_mains, SIGNAL(currentIndexChanged(int)), this, SLOT(onActionOnPowerSupplyFailChanged()));
    connect(m_battery, SIGNAL(currentIndexChanged(int)), this, SLOT(setModified()));
    connect(m_position, SIGNAL(valueChanged(int)), this, SLOT(setModified()));
    onActionOnPowerSupplyFailChanged();
}

void FailureResponse225GB::onActionOnPowerSupplyFailChanged()
{
    const QVariant mains = m_mains->currentData();
    // With the mains set to regulate, the battery may take either emergency or keep; otherwise it
    // is held to the mains reaction. For example, mains Keep (15) leaves only Keep for the
    // battery. With no current mains item, the else branch passes the invalid variant.
    if (mains.isValid() && mains.toInt() == ds::FailureResponse225::Control)
        m_battery->setAllowedValues({Emergency, Keep});
    else
        m_battery->setAllowedValues({mains});
}

void FailureResponse225GB::loadFrom(const ParamsGroup *params)
{
    const ds::FailureResponse225 &r = static_cast<const ds::PGParams *>(params)->m_failureResponse225;
    m_mains->setCurrentData(int(r.m_onMainsFailure));
    // The stored battery flag is zero for keep and anything else for emergency, so 0 selects Keep
    // (15) and, say, 1 selects Emergency (0).
    m_battery->setCurrentData(r.m_onBatteryFailure == 0 ? Keep : Emergency);
    m_position->setValue(r.m_failurePosition);
}

bool FailureResponse225GB::applyTo(ParamsGroup *params)
{
    if (!m_mains->checkValue() || !m_battery->checkValue())
        return false;
    // If either list fails checkValue, apply stops and the record stays unchanged.
    ds::FailureResponse225 &r = static_cast<ds::PGParams *>(params)->m_failureResponse225;
    // The record's constructor turns the battery choice into the stored flag
    // and guards against the regulating choice, which the list cannot hold.
    r = ds::FailureResponse225(m_battery->currentData().toInt(), m_mains->currentData().toInt(),
                               m_position->value());
    return true;
}
