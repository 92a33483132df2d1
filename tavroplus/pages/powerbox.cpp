/*
 * Shows the power-supply state of a snapshot as an icon on a flat button, with the state text as
 * its tool tip. Each update call also remembers the resource name of the shown picture.
 */
#include "tavroplus/pages/powerbox.h"

#include "tavrocommon/statelog/powerstate.h"
#include "tavrocommon/statelog/statesnapshot.h"

#include "genTools/errorhandler.h"

#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

PowerBox::PowerBox(QWidget *parent) : QGroupBox(QStringLiteral("Питание"), parent)
{
    auto *layout = new QVBoxLayout(this);
    m_button = new QPushButton(this);
    m_button->setIconSize(QSize(IconSize, IconSize));
    m_button->setFlat(true);
    layout->addWidget(m_button);
    layout->addStretch(1);
}

void PowerBox::update(const StateSnapshot &s)
{
    const PowerState &state = s.batteryStateText();
    // The resource name follows the state id, e.g. id 2 gives ":power_2.png"; a picture missing
    // from the resources trips the assert.
    m_iconName = QStringLiteral(":power_%1.png").arg(state.id);
    const QPixmap p(m_iconName);
    GEH_ASSERT(!p.isNull());
    m_button->setIcon(QIcon(p));
    QString tip = state.text;
    // For mains-only power, the tip gets a second line about the missing backup supply, worded for
    // a Mirel 25 or for any other device.
    if (state.id == PowerState::MainsOnly) {
        tip += QStringLiteral("\n");
        tip += s.header.devInfo.isMirel(25) ? QStringLiteral("Mirel-25 не комплектуется резервным источником питания")
                                            : QStringLiteral("Исполнение устройства без резервного источника питания");
    }
    m_button->setToolTip(tip);
}
