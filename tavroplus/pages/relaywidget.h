#ifndef TAVROPLUS_PAGES_RELAYWIDGET_H
#define TAVROPLUS_PAGES_RELAYWIDGET_H

#include "tavroplus/pages/baseparamwidget.h"

// The relay tab of a Tavro 10: a relay10::Relay and the relay boxes.
class RelayWidget : public BaseParamWidget {
    Q_OBJECT
public:
    RelayWidget(QDevice *device, QWidget *parent);

public slots:
    void setByCondition(bool e);

private:
    QWidget *m_wtt = nullptr;
    bool m_byCondition = false;
};

#endif
