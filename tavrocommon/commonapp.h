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

    static QString organisationName();
};

#endif
