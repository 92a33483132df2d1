#ifndef TAVROPLUS_PAGES_PRESSUREDELTAGB_H
#define TAVROPLUS_PAGES_PRESSUREDELTAGB_H

#include "tavroplus/pages/basegb.h"

class QCheckBox;
class QLabel;
class QSmartSpinBox;

// "Аварийное отклонение": the allowed excess and shortfall of the regulated
// pressure of a Mirel 245, in units of 10 kPa; 200 means not used.
class PressureDeltaGB : public BaseGB {
    Q_OBJECT
public:
    explicit PressureDeltaGB(QWidget *parent);

    void loadFrom(const ParamsGroup *params) override;
    bool applyTo(ParamsGroup *params) override;

    QLabel *excessLabel() const { return m_excessLabel; }
    QLabel *shortfallLabel() const { return m_shortfallLabel; }
    QCheckBox *excessUsed() const { return m_excessUsed; }
    QCheckBox *shortfallUsed() const { return m_shortfallUsed; }
    QSmartSpinBox *excessSpin() const { return m_excess; }
    QSmartSpinBox *shortfallSpin() const { return m_shortfall; }

public slots:
    void setEnables();

private:
    QLabel *m_excessLabel;
    QLabel *m_shortfallLabel;
    QCheckBox *m_excessUsed;
    QCheckBox *m_shortfallUsed;
    QSmartSpinBox *m_excess;
    QSmartSpinBox *m_shortfall;
};

#endif
