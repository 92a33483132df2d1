#ifndef TAVROPLUS_PAGES_ELECTRICDRIVEGB_H
#define TAVROPLUS_PAGES_ELECTRICDRIVEGB_H

#include "tavroplus/pages/basegb.h"

#include "tavrocommon/device/devinfo.h"

class QSmartComboBox;
class QSmartSpinBox;

// "Управление ЭИМ": the valve drive's stroke range (Mirel 225), speed and,
// shown only, the control signal type of a Mirel 235.
class ElectricDriveGB : public BaseGB {
    Q_OBJECT
public:
    ElectricDriveGB(const DevInfo &info, QWidget *parent);

    void loadFrom(const ParamsGroup *params) override;
    bool applyTo(ParamsGroup *params) override;

    QSmartSpinBox *strokeMinSpin() const { return m_strokeMin; }
    QSmartSpinBox *strokeMaxSpin() const { return m_strokeMax; }
    QSmartComboBox *speedCombo() const { return m_speed; }
    QSmartComboBox *signalCombo() const { return m_signal; }

private:
    QSmartSpinBox *m_strokeMin = nullptr;
    QSmartSpinBox *m_strokeMax = nullptr;
    QSmartComboBox *m_speed;
    QSmartComboBox *m_signal = nullptr;
};

#endif
