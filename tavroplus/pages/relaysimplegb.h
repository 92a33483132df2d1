#ifndef TAVROPLUS_PAGES_RELAYSIMPLEGB_H
#define TAVROPLUS_PAGES_RELAYSIMPLEGB_H

#include "tavroplus/pages/basegb.h"

class QCheckBox;
class QSmartComboBox;
class QSmartSpinBox;

// "Реле N" of a Tavro 10 with a two-loop program: off, on, or (relay 1)
// on by condition, its protection sensor and its switch-on delay. Relay 1
// enables the relay schedule of the tab while it works by condition.
class RelaySimpleGB : public BaseGB {
    Q_OBJECT
public:
    RelaySimpleGB(int index, QWidget *parent);

    void loadFrom(const ParamsGroup *params) override;
    bool applyTo(ParamsGroup *params) override;

    QSmartComboBox *control() const { return m_control; }
    QCheckBox *protection() const { return m_protection; }
    QSmartComboBox *protectionState() const { return m_protectionState; }
    QSmartSpinBox *delayOn() const { return m_delayOn; }

public slots:
    void setEnables();

private:
    int m_index;
    QSmartComboBox *m_control;
    QCheckBox *m_protection;
    QSmartComboBox *m_protectionState;
    QSmartSpinBox *m_delayOn;
};

// The choices of a relay's sensor state: 0 "При аварии - замкнут",
// 1 "При аварии - разомкнут".
QSmartComboBox *relayStateCombo(QWidget *parent);
// Any stored value other than 0 shows as "При аварии - разомкнут".
void setRelayState(QSmartComboBox *combo, qint16 value);
// A relay's delay editor: 1 to 25 s.
QSmartSpinBox *relayDelaySpin(QWidget *parent);

#endif
