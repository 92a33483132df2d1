#include "tavroplus/pages/loopparamwidget.h"

#include "tavroplus/pages/adjustmentgb.h"
#include "tavroplus/pages/deltagb.h"
#include "tavroplus/pages/disinfectiongb.h"
#include "tavroplus/pages/modegb.h"
#include "tavroplus/pages/reversegb.h"
#include "tavroplus/pages/temperaturesetgb.h"

#include "tavrocommon/device/pgparams.h"
#include "tavrocommon/device/qdevice.h"

#include "genTools/traces.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

LoopParamWidget::LoopParamWidget(QDevice *device, int loopNo, QWidget *parent)
    : BaseParamWidget(device, loopNo, parent)
{
    m_params = new ds::PGParams;
    debugOut(QStringLiteral("*** LoopParamWidget::LoopParamWidget loopNo=%1").arg(loopNo));

    const DevInfo info = device->info();
    const int k = info.loops().circuitType(loopNo);
    const bool m10 = info.model == 10;
    const bool m120 = info.isMirel(120);
    const bool hotWater = k == LoopKind::HotWater && !m120;
    const bool heating = k == LoopKind::Heating;
    const bool vent = k == LoopKind::Ventilation;

    BaseGB *temperatureSet = nullptr;
    BaseGB *mode = nullptr;
    BaseGB *adjustment = nullptr;
    BaseGB *delta = nullptr;
    BaseGB *reverse = nullptr;
    BaseGB *disinfection = nullptr;
    if (m120)
        temperatureSet = new TemperatureSetGB(this);
    if (info.isTavro() || info.isMirel(225))
        mode = new ModeGB(k, info, this);
    if (m120 || k == LoopKind::HotWater || heating || vent)
        adjustment = new AdjustmentGB(k, info, this);
    if ((m120 && info.firmware >= 2) || (!m10 && (heating || vent || hotWater)))
        delta = new DeltaGB(this);
    if (hotWater && !m10)
        reverse = new ReverseGB(loopNo, info, this);
    if (hotWater && !m10)
        disinfection = new DisinfectionGB(loopNo, info, this);
    for (BaseGB *b : {temperatureSet, mode, adjustment, delta, reverse, disinfection}) {
        if (b)
            m_boxes.append(b);
    }

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    for (BaseGB *b : {temperatureSet, mode, adjustment, delta}) {
        if (b)
            top->addWidget(b);
    }
    if (top->count() > 0) {
        if (!m10 && !delta)
            top->addStretch(top->count() < 3 ? 10 : 0);
        layout->addLayout(top, 1);
    } else {
        delete top;
    }
    if (hotWater) {
        auto *bottom = new QHBoxLayout;
        if (disinfection)
            bottom->addWidget(disinfection, 1);
        if (reverse)
            bottom->addWidget(reverse, 1);
        bottom->addStretch(2);
        layout->addLayout(bottom, 1);
    }
    layout->addStretch(10);
}
