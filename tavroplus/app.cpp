/*
 * Sets up the configurator's application object and caches a pointer to it. The first get() finds
 * the running application instance, checks that it is an App and stores it. The destructor clears
 * the cache only while it still points to this object.
 */
#include "tavroplus/app.h"

#include "genTools/errorhandler.h"

#include <QAtomicPointer>
#include <QIcon>

namespace {
QAtomicPointer<App> s_app;
}

App::App(int &argc, char **argv) : CommonApp(argc, argv) {}

App::~App()
{
    s_app.testAndSetOrdered(this, nullptr);
}

void App::initApplication()
{
    CommonApp::initApplication();
    setApplicationName(QString::fromUtf8("Tavro-Плюс, версия ") + libraryVersionText());
    setWindowIcon(QIcon(QStringLiteral(":app.png")));
}

App *App::get()
{
    if (App *known = s_app.loadAcquire())
        return known;
    App *p = qobject_cast<App *>(QCoreApplication::instance());
    GEH_ASSERT(p);
    if (p)
        s_app.storeRelease(p);
    return p;
}

QString App::archiveViewerPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/tavroarc");
}
