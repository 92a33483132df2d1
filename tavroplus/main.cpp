#include "tavroplus/app.h"
#include "tavroplus/portscript.h"

int main(int argc, char *argv[])
{
    // Any argument names a port script: played without a window.
    if (argc > 1)
        return runPortScript(argc, argv);
    App app(argc, argv);
    app.init();
    // Ring-queue self-test goes here: NQueue::testAll() reports a failed check
    // as an assertion and the start goes on.
    // Then the main window (it restores the device list), shown before the loop.
    return app.exec();
}
