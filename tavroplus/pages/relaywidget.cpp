#include "tavroplus/pages/relaywidget.h"

#include "tavrocommon/device/relay10.h"

#include <QGridLayout>

RelayWidget::RelayWidget(QDevice *device, QWidget *parent) : BaseParamWidget(device, -1, parent)
{
    m_params = new relay10::Relay(device);
    auto *grid = new QGridLayout(this);
    grid->setColumnStretch(2, 10);
    grid->setRowStretch(2, 10);
}

void RelayWidget::setByCondition(bool e)
{
    m_byCondition = e;
    if (m_wtt)
        m_wtt->setEnabled(e);
}
