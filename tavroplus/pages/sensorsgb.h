#ifndef TAVROPLUS_PAGES_SENSORSGB_H
#define TAVROPLUS_PAGES_SENSORSGB_H

#include "tavroplus/pages/basegb.h"

#include "tavrocommon/device/devinfo.h"

class QSmartComboBox;

// "Датчики": the contact states of the two pressure switches of a make-up
// loop.
class SensorsGB : public BaseGB {
    Q_OBJECT
public:
    SensorsGB(const DevInfo &info, QWidget *parent);

    void loadFrom(const ParamsGroup *params) override;
    bool applyTo(ParamsGroup *params) override;

    QSmartComboBox *maxCombo() const { return m_max; }
    QSmartComboBox *minCombo() const { return m_min; }

private:
    QSmartComboBox *m_max;
    QSmartComboBox *m_min;
};

#endif
