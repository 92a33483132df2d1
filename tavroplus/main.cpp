#include "tavroplus/app.h"
#include "tavrocommon/nqueue.h"

int main(int argc, char *argv[])
{
    App app(argc, argv);
    app.init();
    // Ring-queue self-test: a failed check is reported as an assertion and
    // the start goes on.
    NQueue<QString>::testAll();
    // Then the main window (it restores the device list), shown before the loop.
    return app.exec();
}
