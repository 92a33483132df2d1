#ifndef TAVROPLUS_PAGES_DOUBLERELAYGB_H
#define TAVROPLUS_PAGES_DOUBLERELAYGB_H

#include "tavroplus/pages/basegb.h"

class QCheckBox;
class QRadioButton;
class QSmartComboBox;
class QSmartSpinBox;

// "Реле N" of the compound relay pair of a Tavro 10 with a one-loop
// program. Relay 1 drives the reserve pump (with its wear mode and run
// sensor) or indicates failures; relay 2 is on permanently or by condition,
// with its sensors and delays, and enables the relay schedule of the tab
// while it works by condition. Each box writes only its own relay's fields
// of the shared record.
class DoubleRelayGB : public BaseGB {
    Q_OBJECT
public:
    DoubleRelayGB(int index, QWidget *parent);

    void loadFrom(const ParamsGroup *params) override;
    bool applyTo(ParamsGroup *params) override;

    bool isFirst() const { return m_index == 0; }
    QSmartComboBox *control() const { return m_control; }
    QRadioButton *uniform() const { return m_uniform; }
    QRadioButton *emergency() const { return m_emergency; }
    QCheckBox *protection() const { return m_protection; }
    QSmartComboBox *protectionState() const { return m_protectionState; }
    QCheckBox *run() const { return m_run; }
    QSmartComboBox *runState() const { return m_runState; }
    QSmartSpinBox *delayOn() const { return m_delayOn; }
    QSmartSpinBox *delayOff() const { return m_delayOff; }

public slots:
    void setEnables();

private:
    int m_index;
    QSmartComboBox *m_control;
    QRadioButton *m_uniform = nullptr;
    QRadioButton *m_emergency = nullptr;
    QCheckBox *m_protection = nullptr;
    QSmartComboBox *m_protectionState = nullptr;
    QCheckBox *m_run;
    QSmartComboBox *m_runState;
    QSmartSpinBox *m_delayOn = nullptr;
    QSmartSpinBox *m_delayOff = nullptr;
};

#endif
