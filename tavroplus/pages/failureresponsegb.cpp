/*
 * Edits the failure reactions of the drive: a failure list always, and a mains list only when the
 * device has a battery. Both lists share the open, close and keep items from addReactions, and the
 * mains list also offers regulating. Each failure change calls onBaseActionChanged, so the mains
 * list allows only regulating or the same reaction as the failure. The stored mains field is a
 * flag, 255 for regulating and 0 otherwise, so loadFrom recovers a non-regulating mains choice
 * from the failure reaction.
 */
#include "tavroplus/pages/failureresponsegb.h"

#include "tavrocommon/device/pgparams.h"

#include "guiTools/flexlayout.h"
#include "guiTools/smallclasses.h"

#include <QLabel>

namespace {

// The mains item "keep regulating"; stored as 255.
const int Regulate = 1;

// The item data 0, 255 and 15 are the stored sensor failure values; Regulate (1) is not among
// them, so the mains list can tell it apart.
void addReactions(QSmartComboBox *c)
{
    c->addItem(QStringLiteral("Открыть ЭИМ (100%)"), 0);
    c->addItem(QStringLiteral("Закрыть ЭИМ (0%)"), 255);
    c->addItem(QStringLiteral("Оставить ЭИМ в текущем положении"), 15);
}

} // namespace

FailureResponseGB::FailureResponseGB(const DevInfo &info, QWidget *parent) : BaseGB(parent)
{
    setTitle(QStringLiteral("Поведение при отказах"));
    // The label names a failed sensor when isMirel(245) holds and a lost control signal otherwise,
    // and it adds the battery case on a second line when there is a battery.
    const QString text = QStringLiteral("При %1%2:")
                             .arg(info.isMirel(245) ? QStringLiteral("отказе датчика")
                                                    : QStringLiteral("пропадании сигнала управления"),
                                  info.battery ? QStringLiteral("\nили разрядке аккумулятора") : QString());
    m_failureLabel = new QLabel(text, this);
    m_failure = new QSmartComboBox(this);
    addReactions(m_failure);
    auto *flex = new FlexLayout;
    setLayout(flex);
    flex->addRow(m_failureLabel, m_failure);
    if (info.battery) {
        m_mains = new QSmartComboBox(this);
        m_mains->addItem(QStringLiteral("Режим регулирования"), Regulate);
        addReactions(m_mains);
        flex->addRow(QStringLiteral("При пропадании питания от сети:"), m_mains);
    }
    flex->setRowStretch(flex->rowCount(), 1);

    connect(m_failure, SIGNAL(currentIndexChanged(int)), this, SLOT(setModified()));
    connect(m_failure, SIGNAL(currentIndexChanged(int)), this, SLOT(onBaseActionChanged()));
    if (m_mains)
        connect(m_mains, SIGNAL(currentIndexChanged(int)), this, SLOT(setModified()));
    onBaseActionChanged();
}

void FailureResponseGB::onBaseActionChanged()
{
    // Without a battery there is no mains list to restrict.
    if (!m_mains)
        return;
    m_mains->setAllowedValues({Regulate, m_failure->currentData()});
}

void FailureResponseGB::loadFrom(const ParamsGroup *params)
{
    const ds::FailureResponse &r = static_cast<const ds::PGParams *>(params)->m_failureResponse;
    // The failure list is set first because its change signal updates the allowed mains values
    // before the mains choice below is set.
    m_failure->setCurrentData(int(r.m_onSensorFailure));
    if (m_mains) {
        // Any nonzero flag means regulating. Zero means the mains failure acts like the sensor
        // failure: stored 0 with failure Close (255) shows Close.
        if (r.m_onMainsFailure != 0)
            m_mains->setCurrentData(Regulate);
        else
            m_mains->setCurrentData(m_failure->currentData());
    }
}

bool FailureResponseGB::applyTo(ParamsGroup *params)
{
    if (!m_failure->checkValue())
        return false;
    if (m_mains && !m_mains->checkValue())
        return false;
    ds::FailureResponse &r = static_cast<ds::PGParams *>(params)->m_failureResponse;
    r.m_onSensorFailure = qint16(m_failure->currentData().toInt());
    // Only the flag is written, so a mains choice equal to the failure reaction is stored as 0.
    if (m_mains)
        r.m_onMainsFailure = m_mains->currentData().toInt() == Regulate ? 255 : 0;
    return true;
}
