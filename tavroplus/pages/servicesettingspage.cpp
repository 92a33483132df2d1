/*
 * Service page: on load it builds the clock box where the drive has a clock, then the settings
 * box, both sharing the page's job, and marks the page loaded.
 */
#include "tavroplus/pages/servicesettingspage.h"

#include "tavroplus/pages/settingsgb.h"
#include "tavroplus/pages/timergb.h"

#include "tavrocommon/device/devinfo.h"
#include "tavrocommon/device/qdevice.h"

#include <QGridLayout>

ServiceSettingsPage::ServiceSettingsPage(QDevice *d, QWidget *parent) : DefaultHardJobPage(d, parent) {}

void ServiceSettingsPage::load()
{
    const DevInfo info = device()->info();
    // The drives without a clock: Mirel 25, 235, 245 and a Mirel 120 before
    // firmware 2.
    if (!info.isMirel() || info.isMirel(225) || info.isMirelAtLeast(120, 2))
        m_timer = new TimerGB(device(), m_job, this);
    m_settings = new SettingsGB(device(), m_job, this);

    auto *grid = new QGridLayout(this);
    // Without a clock box the settings box takes column 0; column 2 and row 1 take the spare
    // space.
    if (m_timer) {
        grid->addWidget(m_timer, 0, 0);
        grid->addWidget(m_settings, 0, 1);
    } else {
        grid->addWidget(m_settings, 0, 0);
    }
    grid->setColumnStretch(2, 10);
    grid->setRowStretch(1, 10);
    setLoaded(true);
}
