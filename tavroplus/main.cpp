#include "tavroplus/app.h"
#include "tavrocommon/statelog/nqueue.h"
#include "tavroplus/portscript.h"

int main(int argc, char *argv[])
{
    // Any argument names a port script: played without a window.
    if (argc > 1)
        return runPortScript(argc, argv);
    App app(argc, argv);
    app.init();
    // Ring-queue self-test: a failed check is reported as an assertion and
    // the start goes on.
    NQueue<QString>::testAll();
    // Then the main window (it restores the device list), shown before the loop.
    return app.exec();
}
