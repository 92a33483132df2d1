/*
 * Edits five temperatures of a ventilation record through spin boxes limited to 5 to 50 degrees.
 * fields maps an editor index to the matching record field, so one loop serves construction,
 * loading and applying. loadFrom remembers each raw value and what its spin box displayed, and
 * applyTo writes the raw value back when the display is unchanged.
 */
#include "tavroplus/pages/fanboundariesgb.h"

#include "tavrocommon/device/pgparams.h"

#include "guiTools/smallclasses.h"

#include <QFormLayout>

namespace {

// The record's fields in the order of the editors.
qint16 *fields(ds::FanBoundaries &b, int i)
{
    // The field order must match the Editor enum and the label array in the constructor.
    qint16 *f[FanBoundariesGB::EditorCount] = {&b.m_supplyAirSetpoint, &b.m_frostSupplyAir, &b.m_frostHeater,
                                               &b.m_winterTn, &b.m_summerTn};
    return f[i];
}

} // namespace

FanBoundariesGB::FanBoundariesGB(QWidget *parent) : BaseGB(parent)
{
    setTitle(QStringLiteral("Температуры"));
    const QString degrees = QStringLiteral(" %1C").arg(QChar(0x00B0));
    const char *labels[EditorCount] = {"Tп:", "Tп авар.:", "Tк мин.:", "Tз:", "Tл:"};
    auto *form = new QFormLayout(this);
    for (int i = 0; i < EditorCount; ++i) {
        m_spins[i] = new QSmartSpinBox(this, 5, 50);
        m_spins[i]->setSuffix(degrees);
        form->addRow(QString::fromUtf8(labels[i]), m_spins[i]);
        connect(m_spins[i], SIGNAL(valueChanged(int)), this, SLOT(setModified()));
    }
}

void FanBoundariesGB::loadFrom(const ParamsGroup *params)
{
    ds::FanBoundaries b = static_cast<const ds::PGParams *>(params)->m_fanBoundaries;
    for (int i = 0; i < EditorCount; ++i) {
        m_read[i] = *fields(b, i);
        m_spins[i]->setValue(m_read[i]);
        m_shown[i] = m_spins[i]->value();
    }
    m_loaded = true;
}

bool FanBoundariesGB::applyTo(ParamsGroup *params)
{
    ds::FanBoundaries &b = static_cast<ds::PGParams *>(params)->m_fanBoundaries;
    for (int i = 0; i < EditorCount; ++i) {
        // A stored 60 shows as 50; left at 50 it is written back as 60, and changed to 49 it is
        // written as 49. Before any load, every value is written as shown.
        const int v = m_spins[i]->value();
        *fields(b, i) = m_loaded && v == m_shown[i] ? m_read[i] : qint16(v);
    }
    return true;
}
