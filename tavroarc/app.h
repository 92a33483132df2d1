#ifndef TAVROARC_APP_H
#define TAVROARC_APP_H

#include "tavrocommon/commonapp.h"

// The archive viewer's classes live in the namespace arc: the configurator has
// classes of the same names (App, MainWindow), and the test programs link both.
namespace arc {

// The viewer's application object: "Tavro-Архив, версия 7.02".
class App : public CommonApp {
    Q_OBJECT
public:
    App(int &argc, char **argv);

    void initApplication() override;
};

} // namespace arc

#endif
