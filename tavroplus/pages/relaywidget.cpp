/*
 * Builds the relay tab: makes a relay10::Relay for the device, picks double or simple relay boxes
 * by whether that relay is compound, and adds the weekly schedule, enabled only while
 * setByCondition last said so.
 */
#include "tavroplus/pages/relaywidget.h"

#include "tavroplus/pages/doublerelaygb.h"
#include "tavroplus/pages/relaysimplegb.h"
#include "tavroplus/pages/wttgb.h"

#include "tavrocommon/device/qdevice.h"
#include "tavrocommon/device/relay10.h"

#include <QGridLayout>

RelayWidget::RelayWidget(QDevice *device, QWidget *parent) : BaseParamWidget(device, -1, parent)
{
    auto *relay = new relay10::Relay(device);
    m_params = relay;
    const bool compound = relay->isCompound();
    BaseGB *first;
    BaseGB *second;
    if (compound) {
        first = new DoubleRelayGB(0, this);
        second = new DoubleRelayGB(1, this);
    } else {
        first = new RelaySimpleGB(0, this);
        second = new RelaySimpleGB(1, this);
    }
    m_wtt = new WttGB(4, device->info(), this,
                      compound ? QStringLiteral("Недельный график реле 2") : QStringLiteral("Недельный график реле 1"));
    m_boxes << first << second << m_wtt;

    auto *grid = new QGridLayout(this);
    grid->addWidget(first, 0, 0);
    grid->addWidget(second, 0, 1);
    // The schedule sits under its governing relay: column 1 for the compound pair, column 0 for
    // simple relays.
    grid->addWidget(m_wtt, 1, compound ? 1 : 0);
    grid->setColumnStretch(2, 10);
    grid->setRowStretch(2, 10);
    // Simple boxes call setByCondition while m_wtt is still null, so only the flag is stored then;
    // this line applies it.
    m_wtt->setEnabled(m_byCondition);
}

void RelayWidget::setByCondition(bool e)
{
    m_byCondition = e;
    if (m_wtt)
        m_wtt->setEnabled(e);
}
