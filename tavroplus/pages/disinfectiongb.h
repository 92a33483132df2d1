#ifndef TAVROPLUS_PAGES_DISINFECTIONGB_H
#define TAVROPLUS_PAGES_DISINFECTIONGB_H

#include "tavroplus/pages/basegb.h"

#include "tavrocommon/device/devinfo.h"

class QCheckBox;
class QSmartSpinBox;
class QTimeEdit;

// "Дезинфекция": the disinfection run of a hot-water loop.
class DisinfectionGB : public BaseGB {
    Q_OBJECT
public:
    DisinfectionGB(int loopNo, const DevInfo &info, QWidget *parent);

    void loadFrom(const ParamsGroup *params) override;
    bool applyTo(ParamsGroup *params) override;

    QCheckBox *checkBox() const { return m_on; }

public slots:
    void setEnables();

private:
    QCheckBox *m_on;
    QTimeEdit *m_start;
    QTimeEdit *m_end;
    QSmartSpinBox *m_temperature;
    // A stored time that no editor can show (hour or minute out of range)
    // stays in the record as it was until the engineer sets that time.
    bool m_keepStart = false;
    bool m_keepEnd = false;
};

#endif
