#include "tavroplus/app.h"

int main(int argc, char *argv[])
{
    App app(argc, argv);
    app.init();
    // Next in the start-up: the ring-queue self-test, then the main window.
    return app.exec();
}
