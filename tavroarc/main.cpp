#include "tavroarc/app.h"
#include "tavroarc/commandline.h"
#include "tavroarc/mainwindow.h"

#include "genTools/textencoding.h"

int main(int argc, char *argv[])
{
    // The viewer does not take over the desktop's palette and fonts.
    QGuiApplication::setDesktopSettingsAware(false);
    arc::App app(argc, argv);
    app.init();
    for (int i = 0; i < argc; ++i)
        geh::writeConsole(QByteArray::number(i) + ": '" + QByteArray(argv[i]) + "'\n", i == argc - 1);
    arc::MainWindow window;
    window.show();
    window.openFile(arc::commandLineArchivePath(QCoreApplication::arguments()));
    return app.exec();
}
