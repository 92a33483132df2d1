/*
 * Builds the parameters page of one loop. From the device info and the loop's circuit kind it
 * decides which group boxes exist, collects them in m_boxes in a fixed order, and places them in
 * up to three rows: top, middle and bottom. A model 10 device gets a compact top row, with mode
 * and tuning stacked beside the schedule, and no middle row. Boxes that a device lacks stay null,
 * and every placement step skips them.
 */
#include "tavroplus/pages/loopparamwidget.h"

#include "tavroplus/pages/adjustmentgb.h"
#include "tavroplus/pages/deltagb.h"
#include "tavroplus/pages/disinfectiongb.h"
#include "tavroplus/pages/electricdrivegb.h"
#include "tavroplus/pages/failureresponse225gb.h"
#include "tavroplus/pages/failureresponsegb.h"
#include "tavroplus/pages/fanboundariesgb.h"
#include "tavroplus/pages/fanheatgb.h"
#include "tavroplus/pages/mode245gb.h"
#include "tavroplus/pages/modegb.h"
#include "tavroplus/pages/pressuredeltagb.h"
#include "tavroplus/pages/pumpsgb.h"
#include "tavroplus/pages/reversegb.h"
#include "tavroplus/pages/sensorsgb.h"
#include "tavroplus/pages/tempchartgb.h"
#include "tavroplus/pages/temperaturesetgb.h"
#include "tavroplus/pages/wttgb.h"

#include "tavrocommon/device/pgparams.h"
#include "tavrocommon/device/qdevice.h"

#include "genTools/traces.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

LoopParamWidget::LoopParamWidget(QDevice *device, int loopNo, QWidget *parent)
    : BaseParamWidget(device, loopNo, parent)
{
    // Every box casts the ParamsGroup it is given to PGParams in loadFrom and applyTo, so the
    // record must have this type.
    m_params = new ds::PGParams;
    debugOut(QStringLiteral("*** LoopParamWidget::LoopParamWidget loopNo=%1").arg(loopNo));

    const DevInfo info = device->info();
    const int k = info.loops().circuitType(loopNo);
    const bool m10 = info.model == 10;
    const bool m120 = info.isMirel(120);
    const bool m225 = info.isMirel(225);
    const bool m235 = info.isMirel(235);
    const bool m245 = info.isMirel(245);
    // A hot-water loop where isMirel(120) holds is not counted as hot water here, though
    // AdjustmentGB is still created for it from the raw kind.
    const bool hotWater = k == LoopKind::HotWater && !m120;
    const bool heating = k == LoopKind::Heating;
    const bool vent = k == LoopKind::Ventilation;
    const bool makeUp = k == LoopKind::MakeUp;
    // Make-up loops count as pump loops, which decides whether PumpsGB goes in the top or the
    // middle row.
    const bool pumpLoop = makeUp || k == LoopKind::Pumps;

    // The boxes in the order they load and apply.
    BaseGB *temperatureSet = nullptr;
    BaseGB *mode = nullptr;
    BaseGB *mode245 = nullptr;
    BaseGB *adjustment = nullptr;
    BaseGB *delta = nullptr;
    BaseGB *pressureDelta = nullptr;
    BaseGB *pumps = nullptr;
    BaseGB *wtt = nullptr;
    BaseGB *reverse = nullptr;
    BaseGB *disinfection = nullptr;
    BaseGB *chart = nullptr;
    BaseGB *sensors = nullptr;
    BaseGB *fanBoundaries = nullptr;
    BaseGB *fanHeat = nullptr;
    BaseGB *drive = nullptr;
    BaseGB *failure225 = nullptr;
    BaseGB *failure = nullptr;
    if (m120)
        temperatureSet = new TemperatureSetGB(this);
    if (info.isTavro() || m225)
        mode = new ModeGB(k, info, this);
    if (m245)
        mode245 = new Mode245GB(info, this);
    if (m120 || k == LoopKind::HotWater || heating || vent)
        adjustment = new AdjustmentGB(k, info, this);
    // The delta box appears where isMirel(120) holds with firmware 2 or later, or on a device
    // other than model 10 with a heating, ventilation or hot-water loop.
    if ((m120 && info.firmware >= 2) || (!m10 && (heating || vent || hotWater)))
        delta = new DeltaGB(this);
    if (m245)
        pressureDelta = new PressureDeltaGB(this);
    if (info.hasPumpsGroup())
        pumps = new PumpsGB(loopNo, info, this);
    if (heating || vent || hotWater)
        wtt = new WttGB(loopNo, info, this, QString());
    if (hotWater && !m10)
        reverse = new ReverseGB(loopNo, info, this);
    if (hotWater && !m10)
        disinfection = new DisinfectionGB(loopNo, info, this);
    if (heating || vent)
        chart = new TempChartGB(info, loopNo, this);
    if (makeUp)
        sensors = new SensorsGB(info, this);
    if (vent)
        fanBoundaries = new FanBoundariesGB(this);
    if (vent)
        fanHeat = new FanHeatGB(this);
    if ((m225 && info.firmware >= 6) || m235 || m245)
        drive = new ElectricDriveGB(info, this);
    if (m225 && info.battery)
        failure225 = new FailureResponse225GB(this);
    if (m235 || m245)
        failure = new FailureResponseGB(info, this);
    // This list fixes the order of m_boxes, and so the order of loading and applying; null entries
    // are dropped.
    for (BaseGB *b : {temperatureSet, mode, mode245, adjustment, delta, pressureDelta, pumps, wtt, reverse,
                      disinfection, chart, sensors, fanBoundaries, fanHeat, drive, failure225, failure}) {
        if (b)
            m_boxes.append(b);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    auto *top = new QHBoxLayout;
    if (m10) {
        // Mode and tuning one above the other beside the schedule: side by
        // side the three boxes would not fit a laptop screen.
        auto *column = new QVBoxLayout;
        for (BaseGB *b : {mode, adjustment}) {
            if (b)
                column->addWidget(b);
        }
        column->addStretch();
        top->addLayout(column);
        if (wtt)
            top->addWidget(wtt, 0, Qt::AlignTop);
        top->addStretch(10);
    } else {
        for (BaseGB *b : {temperatureSet, mode, mode245, adjustment, delta, pressureDelta}) {
            if (b)
                top->addWidget(b);
        }
    }
    // In a pump loop the pumps go in the top row; otherwise they go in the middle row below.
    if (pumpLoop && pumps)
        top->addWidget(pumps);
    if (sensors)
        top->addWidget(sensors);
    // With no delta box, two widgets in the top row get a stretch of 10 that pushes them left,
    // while three or more get a zero-factor stretch. An empty top row was never added to a parent,
    // so it is deleted.
    if (top->count() > 0) {
        if (!m10 && !delta)
            top->addStretch(top->count() < 3 ? 10 : 0);
        layout->addLayout(top, 1);
    } else {
        delete top;
    }
    if (!m10) {
        auto *middle = new QHBoxLayout;
        // With a schedule, the drive boxes form their own column; without one, they join the
        // middle row directly, so drives is middle.
        if (wtt)
            middle->addWidget(wtt);
        // Beside the schedule the drive boxes stand one above the other.
        QBoxLayout *drives = wtt ? static_cast<QBoxLayout *>(new QVBoxLayout) : middle;
        for (BaseGB *b : {drive, failure225, failure}) {
            if (b)
                drives->addWidget(b);
        }
        // Only a separate column needs the empty check; an unused column has no owner and is
        // deleted.
        if (drives != middle) {
            if (drives->count() > 0) {
                drives->addStretch();
                middle->addLayout(drives);
            } else {
                delete drives;
            }
        }
        // Pumps of a pump loop were already placed in the top row; otherwise they stand here, and
        // failing that a stretch fills the row.
        if (!pumpLoop && pumps)
            middle->addWidget(pumps);
        else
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
    if (vent) {
        auto *column = new QVBoxLayout;
        // A ventilation loop always created both fan boxes, so no null test is needed.
        column->addWidget(fanBoundaries);
        column->addWidget(fanHeat);
        bottom->addLayout(column);
        // The column keeps the width of its editors.
        bottom->setAlignment(column, Qt::AlignLeft | Qt::AlignTop);
    }
    if (chart)
        bottom->addWidget(chart);
    // The bottom row gets stretch 4 when there is a chart, so the chart takes most of the height,
    // and 1 otherwise; without a chart, a trailing stretch of 10 absorbs the free space.
    layout->addLayout(bottom, chart ? 4 : 1);
    if (!chart)
        layout->addStretch(10);
}
