/*
 * Edits a weekly schedule in a WttGrid together with two temperature spin boxes whose range
 * depends on the loop kind; a ventilation loop gets only the grid. loadFrom copies the group's
 * WeekTimeTable into the grid model and the spin boxes. applyTo builds a table from the model and
 * the spin boxes and stores it in the group. A temperature the spin box does not show as read is
 * kept in m_read and written back unchanged until that spin box changes.
 */
#include "tavroplus/pages/wttgb.h"

#include "tavroplus/pages/wttgrid.h"
#include "tavroplus/pages/wttmodel.h"

#include "tavrocommon/device/paramsgroup.h"
#include "tavrocommon/device/programinfo.h"

#include "guiTools/smallclasses.h"
#include "genTools/traces.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

WttGB::WttGB(int loopNo, const DevInfo &info, QWidget *parent, const QString &title) : BaseGB(parent)
{
    debugOut(QStringLiteral("*** loopNo=%1").arg(loopNo));
    m_kind = info.loops().circuitType(loopNo);
    setTitle(title.isEmpty() ? QStringLiteral("Недельный график") : title);

    const bool vent = m_kind == LoopKind::Ventilation;
    if (!vent) {
        // Ranges by kind: hot water uses 30..70 when the model is 10 with firmware 1 and 1..99
        // otherwise, pumps use -10..40, and any other non-ventilation kind uses 0..10.
        int lo = 0;
        int hi = 10;
        if (m_kind == LoopKind::HotWater) {
            const bool old10 = info.model == 10 && info.firmware == 1;
            lo = old10 ? 30 : 1;
            hi = old10 ? 70 : 99;
        } else if (m_kind == LoopKind::Pumps) {
            lo = -10;
            hi = 40;
        }
        const QString suffix = QStringLiteral(" %1C").arg(QChar(0x00B0));
        m_temp1 = new QSmartSpinBox(this, lo, hi);
        m_temp2 = new QSmartSpinBox(this, lo, hi);
        m_temp1->setSuffix(suffix);
        m_temp2->setSuffix(suffix);
    }

    const QString shortName = circuitName(m_kind, true);
    debugOut(QStringLiteral("*** creating grid with loop=%1").arg(shortName));
    m_grid = new WttGrid(m_kind, this);

    auto *row = new QHBoxLayout;
    if (!vent) {
        debugOut(QStringLiteral("Here1 %1").arg(shortName));
        const QString text1 = m_kind == LoopKind::Pumps ? QStringLiteral("Тн вкл.") : wttValueText(m_kind, 1);
        debugOut(QStringLiteral("Here2 %1").arg(shortName));
        const QString text2 = m_kind == LoopKind::Pumps ? QStringLiteral("Тн выкл.") : wttValueText(m_kind, 2);
        debugOut(QStringLiteral("Here done"));
        row->addWidget(new QLabel(text1 + QLatin1Char(':'), this));
        row->addWidget(m_temp1);
        row->addStretch(1);
        row->addWidget(new QLabel(text2 + QLatin1Char(':'), this));
        row->addWidget(m_temp2);
        row->addStretch(3);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(m_grid);
    layout->addStretch(0);

    if (!vent) {
        connect(m_temp1, SIGNAL(valueChanged(int)), this, SLOT(setModified()));
        connect(m_temp2, SIGNAL(valueChanged(int)), this, SLOT(setModified()));
        for (QSmartSpinBox *s : {m_temp1, m_temp2})
            connect(s, QOverload<int>::of(&QSpinBox::valueChanged), this, [this, s] { m_read.remove(s); });
    }
    connect(m_grid, SIGNAL(dataChanged()), this, SLOT(setModified()));

    // When info.isTavro(210, 1) holds and loop 1 is hot water, both temperatures are read-only;
    // the spin boxes exist here because hot water is not ventilation.
    if (loopNo == 1 && info.isTavro(210, 1) && m_kind == LoopKind::HotWater) {
        m_temp1->setEnabled(false);
        m_temp2->setEnabled(false);
    }
}

void WttGB::loadFrom(const ParamsGroup *params)
{
    // wtt() gives the group's own record; it is only read here.
    const ds::WeekTimeTable *t = const_cast<ParamsGroup *>(params)->wtt();
    if (!t)
        return;
    m_grid->refreshGeometry();
    m_grid->wttModel()->setWtt(*t);
    if (m_temp1 && m_temp2) {
        m_temp1->setValue(t->m_value1);
        m_temp2->setValue(t->m_value2);
        // The entries are added only after both setValue calls, because the valueChanged signals
        // from those calls remove entries through the lambda above.
        m_read.clear();
        // For example, with a range of 30..70 and 80 read, the box holds a value other than 80, so
        // 80 is kept for applyTo.
        if (m_temp1->value() != t->m_value1)
            m_read.insert(m_temp1, t->m_value1);
        if (m_temp2->value() != t->m_value2)
            m_read.insert(m_temp2, t->m_value2);
    }
}

bool WttGB::applyTo(ParamsGroup *params)
{
    ds::WeekTimeTable t = m_grid->wttModel()->wtt();
    if (m_temp1 && m_temp2) {
        // A kept value takes precedence over the spin box, and either one is narrowed to qint16.
        t.m_value1 = qint16(m_read.value(m_temp1, m_temp1->value()));
        t.m_value2 = qint16(m_read.value(m_temp2, m_temp2->value()));
    }
    params->setWtt(t);
    return true;
}
