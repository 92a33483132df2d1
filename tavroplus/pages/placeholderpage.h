#ifndef TAVROPLUS_PAGES_PLACEHOLDERPAGE_H
#define TAVROPLUS_PAGES_PLACEHOLDERPAGE_H

#include "tavroplus/pages/defaulthardjobpage.h"

// Stands for a device page that this build does not have yet: it loads at
// once and says so.
class PlaceholderPage : public DefaultHardJobPage {
    Q_OBJECT
public:
    PlaceholderPage(const QString &title, QDevice *d, QWidget *parent);

    void load() override;
};

#endif
