#ifndef TAVROPLUS_PAGES_RELAYWIDGET_H
#define TAVROPLUS_PAGES_RELAYWIDGET_H

#include "tavroplus/pages/baseparamwidget.h"

class WttGB;

// The relay tab of a Tavro 10: a relay10::Relay, its two relay boxes and
// the relays' weekly schedule, enabled while the governing relay (relay 1
// of two simple relays, relay 2 of the compound pair) works by condition.
class RelayWidget : public BaseParamWidget {
    Q_OBJECT
public:
    RelayWidget(QDevice *device, QWidget *parent);

    WttGB *wtt() const { return m_wtt; }
    bool byCondition() const { return m_byCondition; }

public slots:
    void setByCondition(bool e);

private:
    WttGB *m_wtt = nullptr;
    bool m_byCondition = false;
};

#endif
