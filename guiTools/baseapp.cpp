/*
 * Sets up the process-wide state of a GUI program. init runs its steps in a fixed order: console
 * banner, codec check, message-box printer, the program's initApplication, then language, font and
 * style, and it flushes the console at the end. The destructor writes the settings to disk and
 * then releases the error handler through uninit.
 */
#include "guiTools/baseapp.h"

#include "genTools/errorhandler.h"
#include "genTools/textencoding.h"
#include "guiTools/qguimessageprinter.h"
#include "guiTools/smartsettings.h"

#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QStyle>
#include <QStyleFactory>
#include <QTextCodec>
#include <QThread>
#include <QTranslator>

QString libraryVersionText()
{
    // The minor number is padded to two digits, so 2 prints as "02" and the text is "7.02".
    return QStringLiteral("%1.%2").arg(7).arg(2, 2, 10, QLatin1Char('0'));
}

BaseApp::BaseApp(int &argc, char **argv) : QApplication(argc, argv) {}

BaseApp::~BaseApp()
{
    // The windows are gone by now and have saved their states (filter
    // boxes, column widths): write them to disk.
    SmartSettings::release();
    // In a destructor this call reaches BaseApp's own uninit whatever a program overrides; the
    // qualified name makes that plain.
    BaseApp::uninit();
}

bool BaseApp::init()
{
    geh::writeConsole("*** Initializing application... ***\r\n");
    initCodec();
    geh::ErrorHandler::instance()->setPrinter(new QGuiMessagePrinter, false);
    initApplication();
    initLanguage();
    initFont();
    initStyle();
    // An empty write with flush only pushes the banner lines out.
    geh::writeConsole(QByteArray(), true);
    return true;
}

void BaseApp::uninit()
{
    geh::writeConsole("*** Uninitializing BaseApp... ***\r\n");
    geh::ErrorHandler::releaseInstance();
    geh::writeConsole("*** Uninitializing done!... ***\r\n", true);
}

// Files the programs write are Windows-1251 text (geh::ansiCodec). Qt's
// locale codec is left as it is: on this platform it also encodes file names
// and decodes the command line, which are UTF-8.
void BaseApp::initCodec()
{
    QTextCodec *codec = geh::ansiCodec();
    // Only checked: without the codec, toAnsi and fromAnsi fall back to Latin-1.
    GEH_ASSERT(codec);
}

void BaseApp::initLanguage()
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    const QString folder = QLibraryInfo::location(QLibraryInfo::TranslationsPath);
    auto *qt = new QTranslator(this);
    if (qt->load(QStringLiteral("qtbase_ru"), folder)) {
        installTranslator(qt);
        return;
    }
    delete qt;
    const QString missing = QStringLiteral("Qt's Russian translation qtbase_ru is missing in ") + folder;
    geh::writeConsole(geh::toConsole(missing + QStringLiteral("\r\n")));
    GEH_WARNING(missing, QString());
}

void BaseApp::initStyle()
{
    const QStringList keys = QStyleFactory::keys();
    for (const QString &key : keys)
        geh::writeConsole(geh::toConsole(QStringLiteral("My style: ") + key + QStringLiteral("\r\n")));
    QStyle *style = QStyleFactory::create(QStringLiteral("windowsvista"));
    if (!style) // not a Windows desktop
        style = QStyleFactory::create(QStringLiteral("Fusion"));
    // When neither style can be made, the current style stays.
    if (style)
        setStyle(style);
    setPalette(palette());
}

void BaseApp::initFont()
{
    const QString family = QStringLiteral("MS Shell Dlg 2");
    // A missing family gets substitutes that are tried in turn, so the family name set below still
    // finds an installed font.
    if (!QFontDatabase().families().contains(family, Qt::CaseInsensitive))
        QFont::insertSubstitutions(family, {QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"),
                                            QStringLiteral("Liberation Sans")});
    QFont f = font();
    f.setFamily(family);
    f.setPointSize(8);
    setFont(f);
}

void BaseApp::moveObjectToThread(QObject *o, QThread *thread)
{
    // Qt moves an object only from the thread it lives in; a move to its own thread is skipped.
    GEH_ASSERT(o->thread() == QThread::currentThread());
    if (thread != QThread::currentThread())
        o->moveToThread(thread);
}
