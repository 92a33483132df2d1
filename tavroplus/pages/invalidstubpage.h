#ifndef TAVROPLUS_PAGES_INVALIDSTUBPAGE_H
#define TAVROPLUS_PAGES_INVALIDSTUBPAGE_H

#include "tavroplus/pages/defaulthardjobpage.h"

// Shown in place of every page of a device that has no program.
class InvalidStubPage : public DefaultHardJobPage {
    Q_OBJECT
public:
    explicit InvalidStubPage(QWidget *parent);
};

#endif
