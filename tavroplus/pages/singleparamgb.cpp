/*
 * Edits one temperature value for a group operation; applyTo() writes that value and the content
 * code fixed at construction into a SingleParam, and loading back is not supported.
 */
#include "tavroplus/pages/singleparamgb.h"

#include "tavrocommon/device/singleparam.h"

#include "genTools/errorhandler.h"
#include "guiTools/smallclasses.h"

#include <QGridLayout>
#include <QLabel>

SingleParamGB::SingleParamGB(QWidget *parent, int content, const QString &caption, qint16 minimum, qint16 maximum,
                             qint16 value)
    : BaseGB(parent), m_content(content)
{
    setTitle(QStringLiteral("Параметр"));
    m_spin = new QSmartSpinBox(this, minimum, maximum);
    m_spin->setValue(value);
    m_spin->setSuffix(QStringLiteral(" %1C").arg(QChar(0x00B0)));
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(caption + QStringLiteral(":"), this), 0, 0);
    grid->addWidget(m_spin, 0, 1);
    connect(m_spin, SIGNAL(valueChanged(int)), this, SLOT(setModified()));
}

void SingleParamGB::loadFrom(const ParamsGroup *params)
{
    Q_UNUSED(params)
    GEH_ASSERT(0);
}

bool SingleParamGB::applyTo(ParamsGroup *params)
{
    // params is taken to be a SingleParam. The spin box's limits are qint16, so narrowing its
    // value loses nothing, and applyTo() returns true on every call.
    auto *p = static_cast<SingleParam *>(params);
    p->m_value = qint16(m_spin->value());
    p->m_content = m_content;
    return true;
}
