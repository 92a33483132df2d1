/*
 * Shows three values from a state snapshot in a grid of captions and values; update rewrites all
 * three labels from the snapshot each time it is called.
 */
#include "tavroplus/pages/mirel120box.h"

#include "tavroplus/pages/stdstatebox.h"
#include "tavroplus/pages/wraplabel.h"

#include "tavrocommon/device/failurelists.h"
#include "tavrocommon/statelog/statesnapshot.h"

#include <QGridLayout>
#include <QLabel>

Mirel120Box::Mirel120Box(QWidget *parent) : QGroupBox(QStringLiteral("Текущие значения"), parent)
{
    auto *grid = new QGridLayout(this);
    grid->setHorizontalSpacing(25);
    // Captions and value labels are paired by index, so row i holds caption i and value label i.
    const char *const captions[3] = {
        "Состояние механизма:",
        "Регулируемая температура (заданное знач.):",
        "Регулируемая температура (текущее знач./отклонение):",
    };
    QLabel **values[3] = {&m_state, &m_set, &m_current};
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(new WrapLabel(QString::fromUtf8(captions[i]), this), i, 0);
        *values[i] = new QLabel(this);
        grid->addWidget(*values[i], i, 1);
    }
    // A large stretch on an unused row keeps the three rows at the top of the box.
    grid->setRowStretch(99, 99);
}

void Mirel120Box::update(const StateSnapshot &s)
{
    m_state->setText(mirelStateText(s.point, s.header.devInfo));
    // Only the first set temperature is shown.
    m_set->setText(StdStateBox::temperatureText(s.point.setTemperature[0], 0));
    // The drive's only loop: -1 stands for the program's single loop.
    m_current->setText(StdStateBox::temperatureText(s.controlledTemperatureValue(-1), 2) + QStringLiteral("/") +
                       StdStateBox::temperatureText(s.temperatureDeviation(-1), 2));
}
