#include "tavroplus/pages/loopparamwidget.h"

#include "tavroplus/pages/adjustmentgb.h"
#include "tavroplus/pages/deltagb.h"
#include "tavroplus/pages/disinfectiongb.h"
#include "tavroplus/pages/modegb.h"
#include "tavroplus/pages/reversegb.h"
#include "tavroplus/pages/tempchartgb.h"
#include "tavroplus/pages/wttgb.h"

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

    BaseGB *mode = nullptr;
    BaseGB *adjustment = nullptr;
    BaseGB *delta = nullptr;
    BaseGB *reverse = nullptr;
    BaseGB *disinfection = nullptr;
    BaseGB *wtt = nullptr;
    BaseGB *chart = nullptr;
    if (info.isTavro() || info.isMirel(225))
        mode = new ModeGB(k, info, this);
    if (m120 || k == LoopKind::HotWater || heating || vent)
        adjustment = new AdjustmentGB(k, info, this);
    if ((m120 && info.firmware >= 2) || (!m10 && (heating || vent || hotWater)))
        delta = new DeltaGB(this);
    if (heating || vent || hotWater)
        wtt = new WttGB(loopNo, info, this, QString());
    if (hotWater && !m10)
        reverse = new ReverseGB(loopNo, info, this);
    if (hotWater && !m10)
        disinfection = new DisinfectionGB(loopNo, info, this);
    if (heating || vent)
        chart = new TempChartGB(info, loopNo, this);
    for (BaseGB *b : {mode, adjustment, delta, wtt, reverse, disinfection, chart}) {
        if (b)
            m_boxes.append(b);
    }

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    for (BaseGB *b : {mode, adjustment, delta}) {
        if (b)
            top->addWidget(b);
    }
    if (m10 && wtt)
        top->addWidget(wtt);
    if (top->count() > 0) {
        if (!m10 && !delta)
            top->addStretch(top->count() < 3 ? 10 : 0);
        layout->addLayout(top, 1);
    } else {
        delete top;
    }
    if (!m10) {
        auto *middle = new QHBoxLayout;
        if (wtt)
            middle->addWidget(wtt);
        middle->addStretch(10);
        layout->addLayout(middle, 1);
    }
    auto *bottom = new QHBoxLayout;
    if (hotWater) {
        if (disinfection)
            bottom->addWidget(disinfection, 1);
        if (reverse)
            bottom->addWidget(reverse, 1);
        bottom->addStretch(2);
    }
    if (chart)
        bottom->addWidget(chart);
    layout->addLayout(bottom, chart ? 4 : 1);
    if (!chart)
        layout->addStretch(10);
}
