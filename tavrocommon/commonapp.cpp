#include "tavrocommon/commonapp.h"

#include "genTools/backgroundwriter.h"
#include "genTools/errorhandler.h"
#include "genTools/traces.h"
#include "guiTools/smartsettings.h"
#include "tavrocommon/device/demodata.h"
#include "tavrocommon/query/unlockword.h"

#include <QAbstractSocket>
#include <QCoreApplication>
#include <QDir>
#include <QMetaType>

CommonApp::CommonApp(int &argc, char **argv) : BaseApp(argc, argv) {}

CommonApp::~CommonApp()
{
    GEH_TRACE_SCOPE();
    BackgroundWriter::waitForAll();
    DemoData::clear();
}

QString CommonApp::organisationName()
{
    return QStringLiteral("Tavro");
}

QString CommonApp::makerLine()
{
    return QStringLiteral("ООО «Тавро-Системы», Тверь, 2026");
}

void CommonApp::initApplication()
{
    initServices();
    qRegisterMetaType<QAbstractSocket::SocketError>("QAbstractSocket::SocketError");
}

void CommonApp::initServices()
{
    QCoreApplication::setOrganizationName(organisationName());
    SmartSettings::setFileName(QStringLiteral("conf.ini"));
    // Without its folder the log would drop every record until a port log
    // happens to create it.
    QDir().mkpath(QStringLiteral("./logs"));
    geh::ErrorHandler::instance()->setLogFileName(QStringLiteral("./logs/app.log"));
}

bool CommonApp::init()
{
    const bool ok = BaseApp::init();
    // After the application and organisation names are set, so that the
    // Local fallback store is the program's own.
    modbusUnlockWord();
    return ok;
}
