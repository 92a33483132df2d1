#ifndef TAVROPLUS_PAGES_FAILURERESPONSEGB_H
#define TAVROPLUS_PAGES_FAILURERESPONSEGB_H

#include "tavroplus/pages/basegb.h"

#include "tavrocommon/device/devinfo.h"

class QLabel;
class QSmartComboBox;

// "Поведение при отказах" of a Mirel 235 or 245: the reaction to a lost
// control signal (a failed sensor on the 245) and, with backup battery, to a
// mains failure: keep regulating or act as on the failure.
class FailureResponseGB : public BaseGB {
    Q_OBJECT
public:
    FailureResponseGB(const DevInfo &info, QWidget *parent);

    void loadFrom(const ParamsGroup *params) override;
    bool applyTo(ParamsGroup *params) override;

    QLabel *failureLabel() const { return m_failureLabel; }
    QSmartComboBox *failureCombo() const { return m_failure; }
    QSmartComboBox *mainsCombo() const { return m_mains; }

public slots:
    void onBaseActionChanged();

private:
    QLabel *m_failureLabel;
    QSmartComboBox *m_failure;
    QSmartComboBox *m_mains = nullptr;
};

#endif
