#ifndef TAVROPLUS_PAGES_DELTAGB_H
#define TAVROPLUS_PAGES_DELTAGB_H

#include "tavroplus/pages/basegb.h"

class QCheckBox;
class QSmartSpinBox;

// "Аварийное отклонение": the largest allowed rise and fall of the regulated
// temperature; 99 means the limit is not used.
class DeltaGB : public BaseGB {
    Q_OBJECT
public:
    explicit DeltaGB(QWidget *parent);

    void loadFrom(const ParamsGroup *params) override;
    bool applyTo(ParamsGroup *params) override;

    QCheckBox *riseUsed() const { return m_riseUsed; }
    QCheckBox *fallUsed() const { return m_fallUsed; }
    QSmartSpinBox *rise() const { return m_rise; }
    QSmartSpinBox *fall() const { return m_fall; }

public slots:
    void setEnables();

private:
    QCheckBox *m_riseUsed;
    QSmartSpinBox *m_rise;
    QCheckBox *m_fallUsed;
    QSmartSpinBox *m_fall;
};

#endif
