#include "tavroarc/app.h"

#include <QIcon>

namespace arc {

App::App(int &argc, char **argv) : CommonApp(argc, argv) {}

void App::initApplication()
{
    CommonApp::initApplication();
    setApplicationName(QString::fromUtf8("Tavro-Архив, версия ") + libraryVersionText());
    setWindowIcon(QIcon(QStringLiteral(":/icons/app.png")));
}

} // namespace arc
