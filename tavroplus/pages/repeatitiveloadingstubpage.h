#ifndef TAVROPLUS_PAGES_REPEATITIVELOADINGSTUBPAGE_H
#define TAVROPLUS_PAGES_REPEATITIVELOADINGSTUBPAGE_H

#include "tavroplus/pages/loadingstubpage.h"

// Shown in place of a page whose load failed and is being repeated.
class RepeatitiveLoadingStubPage : public LoadingStubPage {
    Q_OBJECT
public:
    explicit RepeatitiveLoadingStubPage(QWidget *parent);
};

#endif
