#ifndef TAVROPLUS_PAGES_FAILURERESPONSE225GB_H
#define TAVROPLUS_PAGES_FAILURERESPONSE225GB_H

#include "tavroplus/pages/basegb.h"

class QSmartComboBox;
class QSmartSpinBox;

// "Поведение при отказах" of a Mirel 225 with backup battery: the reaction
// to a mains failure, to a discharged battery (no more than the mains
// reaction allows) and the emergency position.
class FailureResponse225GB : public BaseGB {
    Q_OBJECT
public:
    explicit FailureResponse225GB(QWidget *parent);

    void loadFrom(const ParamsGroup *params) override;
    bool applyTo(ParamsGroup *params) override;

    QSmartComboBox *mainsCombo() const { return m_mains; }
    QSmartComboBox *batteryCombo() const { return m_battery; }
    QSmartSpinBox *positionSpin() const { return m_position; }

public slots:
    void onActionOnPowerSupplyFailChanged();

private:
    QSmartComboBox *m_mains;
    QSmartComboBox *m_battery;
    QSmartSpinBox *m_position;
};

#endif
