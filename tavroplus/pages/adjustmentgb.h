/*
 * Declares the tuning group box; the radio buttons and period editors stay null for devices
 * without a tuning choice, and at most one of the two period editors is created.
 */
#ifndef TAVROPLUS_PAGES_ADJUSTMENTGB_H
#define TAVROPLUS_PAGES_ADJUSTMENTGB_H

#include "tavroplus/pages/basegb.h"

#include "tavrocommon/device/devinfo.h"

class QDoubleSpinBox;
class QRadioButton;
class QSmartComboBox;
class QSmartSpinBox;

// "Настройка": tuning type, control period and the regulator factors.
class AdjustmentGB : public BaseGB {
    Q_OBJECT
public:
    AdjustmentGB(int loopKind, const DevInfo &info, QWidget *parent);

    void loadFrom(const ParamsGroup *params) override;
    bool applyTo(ParamsGroup *params) override;

public slots:
    void setEnables();

private:
    QRadioButton *m_auto = nullptr;
    QRadioButton *m_manual = nullptr;
    QSmartSpinBox *m_periodSpin = nullptr;
    QSmartComboBox *m_periodCombo = nullptr;
    // Set in the constructor; loadFrom and applyTo test the editor pointers instead.
    bool m_periodIsSpin = false;
    QDoubleSpinBox *m_kp;
    QDoubleSpinBox *m_kd;
};

#endif
