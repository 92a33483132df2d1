#ifndef TAVROPLUS_PAGES_REVERSEGB_H
#define TAVROPLUS_PAGES_REVERSEGB_H

#include "tavroplus/pages/basegb.h"

#include "tavrocommon/device/devinfo.h"

class QCheckBox;
class QSmartSpinBox;

// "Ограничение Tо": the return-temperature limitation of a hot-water loop.
class ReverseGB : public BaseGB {
    Q_OBJECT
public:
    ReverseGB(int loopNo, const DevInfo &info, QWidget *parent);

    void loadFrom(const ParamsGroup *params) override;
    bool applyTo(ParamsGroup *params) override;

    QCheckBox *checkBox() const { return m_on; }
    QSmartSpinBox *hotMinSpin() const { return m_hotMin; }

public slots:
    void setEnables();

private:
    QCheckBox *m_on;
    QSmartSpinBox *m_returnLimit;
    // Only where the device exchanges Tg min: elsewhere the field is neither
    // shown nor written.
    QSmartSpinBox *m_hotMin = nullptr;
};

#endif
