/*
 * Edits the pressure regulation block of ds::PGParams. The regulation kind and the sensor count
 * are shown read-only, and applyTo writes back only the set point. loadFrom converts the stored
 * set point from the record's scale to the box's scale, and applyTo converts it back, leaving the
 * other fields as they were. Changing the regulation or the set point marks the box as modified
 * through setModified.
 */
#include "tavroplus/pages/mode245gb.h"

#include "tavrocommon/device/pgparams.h"

#include "guiTools/flexlayout.h"
#include "guiTools/smallclasses.h"

#include <QLabel>

Mode245GB::Mode245GB(const DevInfo &info, QWidget *parent)
    : BaseGB(parent), m_scale(info.isMirelAtLeast(245, 12) ? 1000 : 100)
{
    setTitle(QStringLiteral("Режим"));
    m_regulation = new QSmartComboBox(this);
    // The item data are the stored regulation codes, so setCurrentData picks the item that matches
    // the record's value.
    m_regulation->addItem(QStringLiteral("давления после себя"), 0);
    m_regulation->addItem(QStringLiteral("давления до себя"), 15);
    m_regulation->addItem(QStringLiteral("перепада давления на регуляторе (перепуск)"), 240);
    m_regulation->addItem(QStringLiteral("перепада давления"), 255);
    m_regulation->setEnabled(false);
    m_sensors = new QSmartSpinBox(this, 1, 2);
    m_sensors->setEnabled(false);
    // The spin box counts in units of 1000/m_scale kPa. At scale 100, a value of 50 is followed by
    // the "0 кПа" suffix and reads as 500 kPa; at scale 1000 it counts single kPa. Both cover 10
    // to 2000 kPa.
    m_setPoint = new QSmartSpinBox(this, m_scale / 100, m_scale * 2);
    m_setPoint->setSuffix(m_scale == 100 ? QStringLiteral("0 кПа") : QStringLiteral(" кПа"));
    m_setPointLabel = new QLabel(QStringLiteral("Заданное давление:"), this);

    auto *flex = new FlexLayout;
    setLayout(flex);
    flex->addRow(QStringLiteral("Регулирование:"), m_regulation);
    flex->addRow(QStringLiteral("Количество используемых\nдатчиков давления:"), m_sensors);
    flex->addRow(m_setPointLabel, m_setPoint);
    flex->setRowStretch(flex->rowCount(), 1);

    connect(m_regulation, SIGNAL(currentIndexChanged(int)), this, SLOT(setModified()));
    // Only these two edits mark the box as modified.
    connect(m_setPoint, SIGNAL(valueChanged(int)), this, SLOT(setModified()));
}

void Mode245GB::loadFrom(const ParamsGroup *params)
{
    const ds::Mode245 &m = static_cast<const ds::PGParams *>(params)->m_mode245;
    m_regulation->setCurrentData(int(m.m_regulation));
    m_sensors->setValue(m.m_sensorCount);
    // The label follows the regulation read from the record, not the one selected in the combo
    // box.
    m_setPointLabel->setText(isDifferenceRegulation(m.m_regulation) ? QStringLiteral("Заданный перепад давления:")
                                                                    : QStringLiteral("Заданное давление:"));
    // A record without a positive scale is treated as using the box's own scale, so its value
    // passes through unchanged.
    const qint64 recordScale = m.m_scale > 0 ? m.m_scale : m_scale;
    // Widening to qint64 keeps the product from overflowing: a set point of 500 at record scale
    // 1000 shows as 50 in a box with scale 100.
    m_setPoint->setValue(int(qint64(m_scale) * m.m_pressureSetpoint / recordScale));
}

bool Mode245GB::applyTo(ParamsGroup *params)
{
    ds::Mode245 &m = static_cast<ds::PGParams *>(params)->m_mode245;
    const qint64 recordScale = m.m_scale > 0 ? m.m_scale : m_scale;
    // The reverse conversion: a spin value of 50 in a box with scale 100, stored into a record
    // with scale 1000, gives 500. The result is narrowed to qint16.
    m.m_pressureSetpoint = qint16(qint64(m_setPoint->value()) * recordScale / m_scale);
    return true;
}
