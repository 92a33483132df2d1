#ifndef TAVROPLUS_PAGES_TEMPERATURESETGB_H
#define TAVROPLUS_PAGES_TEMPERATURESETGB_H

#include "tavroplus/pages/basegb.h"

class QSmartComboBox;
class QSmartSpinBox;

// "Температура регулирования" of a Mirel 120 drive: whether the set
// temperature comes from the drive's switches or over RS-485, and the value
// given over RS-485.
class TemperatureSetGB : public BaseGB {
    Q_OBJECT
public:
    explicit TemperatureSetGB(QWidget *parent);

    void loadFrom(const ParamsGroup *params) override;
    bool applyTo(ParamsGroup *params) override;

    QSmartComboBox *sourceCombo() const { return m_source; }
    QSmartSpinBox *valueSpin() const { return m_value; }

public slots:
    void setEnables();

private:
    QSmartComboBox *m_source;
    QSmartSpinBox *m_value;
};

#endif
