#ifndef TAVROPLUS_PAGES_MODEGB_H
#define TAVROPLUS_PAGES_MODEGB_H

#include "tavroplus/pages/basegb.h"

#include "tavrocommon/device/devinfo.h"

class QSmartComboBox;
class QSmartSpinBox;

// "Режим": whether and how the loop runs, the switch conditions of a heating
// loop, and the start and season choices of a ventilation loop.
class ModeGB : public BaseGB {
    Q_OBJECT
public:
    ModeGB(int loopKind, const DevInfo &info, QWidget *parent);

    void loadFrom(const ParamsGroup *params) override;
    bool applyTo(ParamsGroup *params) override;

    QSmartComboBox *modeCombo() const { return m_mode; }

public slots:
    void onChangeCombo();

private:
    int m_loopKind;
    bool m_conditionMode;
    bool m_summerCentral;
    bool m_unsupported;
    QSmartComboBox *m_mode;
    QSmartSpinBox *m_onTemp = nullptr;
    QSmartSpinBox *m_offTemp = nullptr;
    QSmartSpinBox *m_onHours = nullptr;
    QSmartSpinBox *m_offHours = nullptr;
    QSmartSpinBox *m_centralOnTemp = nullptr;
    QSmartSpinBox *m_centralOffTemp = nullptr;
    QSmartComboBox *m_start = nullptr;
    QSmartComboBox *m_season = nullptr;
    QSmartComboBox *m_transition = nullptr;
};

#endif
