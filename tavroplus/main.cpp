#include "tavroplus/app.h"
#include "tavroplus/mainwindow.h"
#include "tavroplus/portscript.h"
#include "tavrocommon/statelog/nqueue.h"

int main(int argc, char *argv[])
{
    // A command line names a port script, played without a window; anything
    // but one existing file is refused with the usage line.
    if (argc > 1)
        return runPortScript(argc, argv);
    App app(argc, argv);
    app.init();
    // Ring-queue self-test: a failed check is reported as an assertion and
    // the start goes on.
    NQueue<QString>::testAll();
    // The window restores the device list, shows itself maximised and asks
    // whether to connect all devices before the loop starts.
    auto *window = new MainWindow;
    window->show();
    const int result = app.exec();
    delete window;
    return result;
}
