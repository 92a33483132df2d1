#ifndef TAVROPLUS_PAGES_LOOPPARAMWIDGET_H
#define TAVROPLUS_PAGES_LOOPPARAMWIDGET_H

#include "tavroplus/pages/baseparamwidget.h"

// The tab of one control loop: a ds::PGParams and the boxes that the device
// and the loop kind call for.
class LoopParamWidget : public BaseParamWidget {
    Q_OBJECT
public:
    LoopParamWidget(QDevice *device, int loopNo, QWidget *parent);
};

#endif
