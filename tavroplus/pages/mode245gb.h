#ifndef TAVROPLUS_PAGES_MODE245GB_H
#define TAVROPLUS_PAGES_MODE245GB_H

#include "tavroplus/pages/basegb.h"

#include "tavrocommon/device/devinfo.h"

class QLabel;
class QSmartComboBox;
class QSmartSpinBox;

// "Режим" of the pressure regulator Mirel 245: the regulation and the
// number of sensors as the device reports them, and the set point. From
// firmware 12 the set point is kept in kPa (scale 1000), before in units of
// 10 kPa (scale 100).
class Mode245GB : public BaseGB {
    Q_OBJECT
public:
    Mode245GB(const DevInfo &info, QWidget *parent);

    void loadFrom(const ParamsGroup *params) override;
    bool applyTo(ParamsGroup *params) override;

    int scale() const { return m_scale; }
    QSmartComboBox *regulationCombo() const { return m_regulation; }
    QSmartSpinBox *sensorsSpin() const { return m_sensors; }
    QSmartSpinBox *setPointSpin() const { return m_setPoint; }
    QLabel *setPointLabel() const { return m_setPointLabel; }

private:
    int m_scale;
    QSmartComboBox *m_regulation;
    QSmartSpinBox *m_sensors;
    QLabel *m_setPointLabel;
    QSmartSpinBox *m_setPoint;
};

// Regulation codes of a pressure difference (bypass or plain).
inline bool isDifferenceRegulation(int regulation)
{
    return regulation == 255 || regulation == 240;
}

#endif
