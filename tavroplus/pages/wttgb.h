#ifndef TAVROPLUS_PAGES_WTTGB_H
#define TAVROPLUS_PAGES_WTTGB_H

#include "tavroplus/pages/basegb.h"

#include "tavrocommon/device/devinfo.h"

#include <QHash>

class QLabel;
class QSmartSpinBox;
class WttGrid;

// "Недельный график": the weekly schedule of a loop or of the relays, and
// the two temperatures its value codes 1 and 2 stand for (none for a
// ventilation schedule).
class WttGB : public BaseGB {
    Q_OBJECT
public:
    WttGB(int loopNo, const DevInfo &info, QWidget *parent, const QString &title = QString());

    void loadFrom(const ParamsGroup *params) override;
    bool applyTo(ParamsGroup *params) override;

    int kind() const { return m_kind; }
    WttGrid *grid() const { return m_grid; }
    QSmartSpinBox *temp1() const { return m_temp1; }
    QSmartSpinBox *temp2() const { return m_temp2; }

private:
    int m_kind;
    // Temperatures read outside the spin boxes' range, written back as
    // read while their spin box is not edited.
    QHash<const QSmartSpinBox *, int> m_read;
    WttGrid *m_grid;
    QSmartSpinBox *m_temp1 = nullptr;
    QSmartSpinBox *m_temp2 = nullptr;
};

#endif
