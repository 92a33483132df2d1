#ifndef TAVROPLUS_PAGES_LOADINGSTUBPAGE_H
#define TAVROPLUS_PAGES_LOADINGSTUBPAGE_H

#include "tavroplus/pages/defaulthardjobpage.h"

// Shown in place of a page that is still loading: a text and a busy bar.
class LoadingStubPage : public DefaultHardJobPage {
    Q_OBJECT
public:
    explicit LoadingStubPage(QWidget *parent);

protected:
    LoadingStubPage(const QString &text, QWidget *parent);
};

#endif
