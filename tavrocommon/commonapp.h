#ifndef TAVROCOMMON_COMMONAPP_H
#define TAVROCOMMON_COMMONAPP_H

#include "guiTools/baseapp.h"

// Application base shared by the configurator and the archive viewer: the
// organisation name, the settings file "conf.ini" and the application log
// "./logs/app.log". Each program derives its App from it and calls this
// initApplication() first in its own.
class CommonApp : public BaseApp {
    Q_OBJECT
public:
    CommonApp(int &argc, char **argv);
    ~CommonApp() override;

    void initApplication() override;
    // The base start-up, then what both programs need before the first
    // exchange (settings read once in the GUI thread, so query threads never
    // touch the settings store).
    bool init() override;

    static QString organisationName();
    // The closing line of both programs' About text: maker, city, year.
    static QString makerLine();
    // What every run of a program needs, with or without a window: the
    // organisation name, the settings file and the application log. Also
    // for a plain core application (the configurator's port-script mode).
    static void initServices();
};

#endif
