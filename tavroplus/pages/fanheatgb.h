#ifndef TAVROPLUS_PAGES_FANHEATGB_H
#define TAVROPLUS_PAGES_FANHEATGB_H

#include "tavroplus/pages/basegb.h"

class QDoubleSpinBox;

// "Прогрев": the warm-up times of the air heater and of the louvres, stored
// in tenths of a minute. A value read outside a spin box's range is shown
// clamped but written back as read unless it was edited.
class FanHeatGB : public BaseGB {
    Q_OBJECT
public:
    enum Editor { Heater, Louvre, EditorCount };

    explicit FanHeatGB(QWidget *parent);

    void loadFrom(const ParamsGroup *params) override;
    bool applyTo(ParamsGroup *params) override;

    QDoubleSpinBox *spin(int editor) const { return m_spins[editor]; }

    // Minutes shown for stored tenths, and tenths stored for minutes
    // (rounded to the nearest, halves away from zero).
    static double minutes(qint16 tenths) { return tenths / 10.0; }
    static qint16 tenths(double minutes);

private:
    QDoubleSpinBox *m_spins[EditorCount];
    bool m_loaded = false;
    qint16 m_read[EditorCount] = {};
    qint16 m_shown[EditorCount] = {};
};

#endif
