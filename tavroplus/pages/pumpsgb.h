#ifndef TAVROPLUS_PAGES_PUMPSGB_H
#define TAVROPLUS_PAGES_PUMPSGB_H

#include "tavroplus/pages/basegb.h"

#include "tavrocommon/device/devinfo.h"

class QCheckBox;
class QLabel;
class QRadioButton;
class QSmartComboBox;
class QSmartSpinBox;

// "Насосы": how the controller drives the loop's pumps, the pump mode, the
// dry-run protection sensor, the run sensor and the two analysis delays.
// The run-sensor editors exist only where the device exchanges them; without
// them the record's run-sensor fields keep what they held.
class PumpsGB : public BaseGB {
    Q_OBJECT
public:
    PumpsGB(int loopNo, const DevInfo &info, QWidget *parent);

    void loadFrom(const ParamsGroup *params) override;
    bool applyTo(ParamsGroup *params) override;

    QSmartComboBox *controlCombo() const { return m_control; }
    QLabel *modeLabel() const { return m_modeLabel; }
    QRadioButton *uniformButton() const { return m_uniform; }
    QRadioButton *emergencyButton() const { return m_emergency; }
    QCheckBox *protectionCheck() const { return m_protection; }
    QSmartComboBox *protectionCombo() const { return m_protectionState; }
    QCheckBox *runCheck() const { return m_run; }
    QSmartComboBox *runCombo() const { return m_runState; }
    QSmartSpinBox *protectionDelaySpin() const { return m_protectionDelay; }
    QSmartSpinBox *runDelaySpin() const { return m_runDelay; }

public slots:
    void setEnables();
    void onControlChanged();

private:
    bool m_unsupported;
    QSmartComboBox *m_control;
    QLabel *m_modeLabel;
    QRadioButton *m_uniform;
    QRadioButton *m_emergency;
    QCheckBox *m_protection;
    QSmartComboBox *m_protectionState;
    QCheckBox *m_run = nullptr;
    QSmartComboBox *m_runState = nullptr;
    QSmartSpinBox *m_protectionDelay;
    QSmartSpinBox *m_runDelay = nullptr;
};

#endif
