#ifndef TAVROPLUS_PAGES_SERVICESETTINGSPAGE_H
#define TAVROPLUS_PAGES_SERVICESETTINGSPAGE_H

#include "tavroplus/pages/defaulthardjobpage.h"

class SettingsGB;
class TimerGB;

// "Служебные настройки": the device clock (for the devices that keep one)
// beside the device's address, line and archive settings.
class ServiceSettingsPage : public DefaultHardJobPage {
    Q_OBJECT
public:
    ServiceSettingsPage(QDevice *d, QWidget *parent);

    // Builds the boxes, each reading the device once.
    void load() override;

    TimerGB *timerBox() const { return m_timer; }
    SettingsGB *settingsBox() const { return m_settings; }

private:
    TimerGB *m_timer = nullptr;
    SettingsGB *m_settings = nullptr;
};

#endif
