#ifndef TAVROCOMMON_DEMOSETTEMPERATURE_H
#define TAVROCOMMON_DEMOSETTEMPERATURE_H

#include <QtGlobal>

class QDevice;

// The temperature-chart words of a demo device's heating loop, taken from the
// parameters the demo data store keeps for it (factory values until written).
struct DemoChartWords {
    quint16 w8 = 0;   // the chart regulates the return temperature
    quint16 w65 = 0;  // 240: the drive's chart is in the mode Тп=Тз
    quint16 w173 = 0; // the mode Тп=Тз
    quint16 w174 = 0; // Тз of the mode Тп=Тз

    // The chart is in the mode Тп=Тз.
    bool supplyEqualsSet() const { return w173 != 0 || w65 == 240; }
};

DemoChartWords demoChartWords(QDevice *device, int loop);

// Set temperature of a demo heating loop: Тз in the mode Тп=Тз, else 54.
qint16 demoHeatingSetTemperature(QDevice *device, int loop);

#endif
