#ifndef TAVROPLUS_PAGES_FANBOUNDARIESGB_H
#define TAVROPLUS_PAGES_FANBOUNDARIESGB_H

#include "tavroplus/pages/basegb.h"

class QSmartSpinBox;

// "Температуры": the supply air set temperature and the switching
// temperatures of a ventilation loop. A value read outside a spin box's
// range is shown clamped but written back as read unless it was edited.
class FanBoundariesGB : public BaseGB {
    Q_OBJECT
public:
    enum Editor { SupplySet, SupplyAlarm, HeaterMin, Winter, Summer, EditorCount };

    explicit FanBoundariesGB(QWidget *parent);

    void loadFrom(const ParamsGroup *params) override;
    bool applyTo(ParamsGroup *params) override;

    QSmartSpinBox *spin(int editor) const { return m_spins[editor]; }

private:
    QSmartSpinBox *m_spins[EditorCount];
    // The values last loaded and what the spin boxes showed for them.
    bool m_loaded = false;
    qint16 m_read[EditorCount] = {};
    int m_shown[EditorCount] = {};
};

#endif
