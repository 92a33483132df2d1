/*
 * Edits how the loop's regulated temperature is set: a combo chooses between the Mirel switch
 * value and RS-485, and a spin box holds the value. loadFrom treats any non-zero m_byNetwork as
 * RS-485, and applyTo writes it back as 255 or 0. The spin box is enabled only while RS-485 is
 * chosen; setEnables applies this at construction and on each combo change.
 */
#include "tavroplus/pages/temperaturesetgb.h"

#include "tavrocommon/device/pgparams.h"

#include "guiTools/smallclasses.h"

#include <QFormLayout>
#include <QStyle>
#include <QStyleOptionComboBox>

TemperatureSetGB::TemperatureSetGB(QWidget *parent) : BaseGB(parent)
{
    setTitle(QStringLiteral("Температура регулирования"));
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    m_source = new QSmartComboBox(this);
    m_source->addItem(QStringLiteral("По значению переключателя Mirel"), 0);
    m_source->addItem(QStringLiteral("По RS-485"), 1);
    // Two fixed choices: the longer one is never cut.
    QStyleOptionComboBox option;
    option.initFrom(m_source);
    // Item 0 is taken as the longer text.
    const QString longest = m_source->itemText(0);
    // Measures the text plus 8 pixels and lets the style turn it into the full combo width, arrow
    // and frame included.
    const QSize text(m_source->fontMetrics().horizontalAdvance(longest) + 8, m_source->fontMetrics().height());
    m_source->setMinimumWidth(
        m_source->style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, m_source).width());
    m_value = new QSmartSpinBox(this, 0, 99);
    m_value->setSuffix(QStringLiteral(" %1C").arg(QChar(0x00B0)));
    auto *form = new QFormLayout(this);
    // Captions above their editors: the box leaves the deviation box beside
    // it room to show its texts.
    form->setRowWrapPolicy(QFormLayout::WrapAllRows);
    form->addRow(QStringLiteral("Тип задания:"), m_source);
    form->addRow(QStringLiteral("Значение (при задании по RS-485):"), m_value);
    connect(m_source, SIGNAL(currentIndexChanged(int)), this, SLOT(setModified()));
    connect(m_source, SIGNAL(currentIndexChanged(int)), this, SLOT(setEnables()));
    connect(m_value, SIGNAL(valueChanged(int)), this, SLOT(setModified()));
    setEnables();
}

void TemperatureSetGB::setEnables()
{
    // Enabled only for the RS-485 item (data 1).
    m_value->setEnabled(m_source->currentData().toInt() == 1);
}

void TemperatureSetGB::loadFrom(const ParamsGroup *params)
{
    const ds::TemperatureSet &t = static_cast<const ds::PGParams *>(params)->m_temperatureSet;
    m_source->setCurrentData(t.m_byNetwork != 0 ? 1 : 0);
    // The value is loaded whichever source is chosen.
    m_value->setValue(t.m_setpoint);
}

bool TemperatureSetGB::applyTo(ParamsGroup *params)
{
    ds::TemperatureSet &t = static_cast<ds::PGParams *>(params)->m_temperatureSet;
    t.m_byNetwork = qint16(m_source->currentData().toInt() == 1 ? 255 : 0);
    // Written whatever the source, as the spin box shows it.
    t.m_setpoint = qint16(m_value->value());
    return true;
}
