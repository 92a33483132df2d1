/*
 * Edits two warm-up times held in tenths of a minute, shown as minutes with one decimal. fields
 * picks the heater or the louvre field by editor index. loadFrom keeps the raw tenths and the
 * tenths of what the spin box displayed, and applyTo writes the raw value back unless the display
 * changed.
 */
#include "tavroplus/pages/fanheatgb.h"

#include "tavrocommon/device/pgparams.h"

#include <QDoubleSpinBox>
#include <QFormLayout>

#include <cmath>

namespace {

qint16 *fields(ds::FanHeat &h, int i)
{
    // Any index other than Heater selects the louvre field.
    return i == FanHeatGB::Heater ? &h.m_heaterWarmup : &h.m_louvreWarmup;
}

} // namespace

qint16 FanHeatGB::tenths(double minutes)
{
    // Rounding rather than truncating absorbs floating errors: 0.3 minutes times 10 gives slightly
    // more than 3, and lround yields 3.
    return qint16(std::lround(minutes * 10.0));
}

FanHeatGB::FanHeatGB(QWidget *parent) : BaseGB(parent)
{
    setTitle(QStringLiteral("Прогрев"));
    // The maximum minutes are 25.5 (255 tenths) for the heater and 10 for the louvres.
    const double maxima[EditorCount] = {25.5, 10.0};
    const char *labels[EditorCount] = {"Прогрев калорифера:", "Прогрев жалюзи:"};
    auto *form = new QFormLayout(this);
    for (int i = 0; i < EditorCount; ++i) {
        m_spins[i] = new QDoubleSpinBox(this);
        m_spins[i]->setDecimals(1);
        m_spins[i]->setRange(0.0, maxima[i]);
        m_spins[i]->setSingleStep(0.1);
        m_spins[i]->setSuffix(QStringLiteral(" мин"));
        form->addRow(QString::fromUtf8(labels[i]), m_spins[i]);
        connect(m_spins[i], SIGNAL(valueChanged(double)), this, SLOT(setModified()));
    }
}

void FanHeatGB::loadFrom(const ParamsGroup *params)
{
    ds::FanHeat h = static_cast<const ds::PGParams *>(params)->m_fanHeat;
    for (int i = 0; i < EditorCount; ++i) {
        m_read[i] = *fields(h, i);
        m_spins[i]->setValue(minutes(m_read[i]));
        m_shown[i] = tenths(m_spins[i]->value());
    }
    m_loaded = true;
}

bool FanHeatGB::applyTo(ParamsGroup *params)
{
    ds::FanHeat &h = static_cast<ds::PGParams *>(params)->m_fanHeat;
    for (int i = 0; i < EditorCount; ++i) {
        // QDoubleSpinBox clamps to its range, so a stored 300 tenths shows as 25.5 for the heater;
        // left untouched, it is written back as 300.
        const qint16 v = tenths(m_spins[i]->value());
        *fields(h, i) = m_loaded && v == m_shown[i] ? m_read[i] : v;
    }
    return true;
}
