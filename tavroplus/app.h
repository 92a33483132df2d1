#ifndef TAVROPLUS_APP_H
#define TAVROPLUS_APP_H

#include "tavrocommon/commonapp.h"

// The configurator's application object: "Tavro-Плюс, версия 7.02".
class App : public CommonApp {
    Q_OBJECT
public:
    App(int &argc, char **argv);
    ~App() override;

    void initApplication() override;

    // The running App; null (after an assertion) when the application object
    // is missing or is not an App.
    static App *get();

    // The archive viewer that the configurator starts: the program "tavroarc"
    // in the configurator's own folder.
    static QString archiveViewerPath();
};

#endif
