#include "tavroarc/app.h"

#include "tavrocommon/device/devinfo.h"

#include <QIcon>

namespace arc {

App::App(int &argc, char **argv) : CommonApp(argc, argv) {}

void App::initApplication()
{
    CommonApp::initApplication();
    setApplicationName(QString::fromUtf8("Tavro-Архив, версия ") + libraryVersionText());
    setWindowIcon(QIcon(QStringLiteral(":/icons/app.png")));
    // Reading from a device in the viewer warns only about newer firmware.
    DevInfo::setOutdatedFirmwareWarning(false);
}

} // namespace arc
