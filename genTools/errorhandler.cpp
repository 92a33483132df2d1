#include "genTools/errorhandler.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QTextCodec>
#include <QThreadStorage>

#include <cstdio>
#include <sys/syscall.h>
#include <unistd.h>

namespace geh {

QString messageTypeName(int type)
{
    switch (type) {
    case ASSERT: return QStringLiteral("ASSERT");
    case ERROR: return QStringLiteral("ERROR");
    case INFORMATION: return QStringLiteral("INFORMATION");
    case WARNING: return QStringLiteral("WARNING");
    default: return QStringLiteral("UNKNOWN");
    }
}

quint64 currentThreadId()
{
    return static_cast<quint64>(::syscall(SYS_gettid));
}

QString threadText()
{
    return QStringLiteral("0x") + QString::number(currentThreadId() & 0xFFFFFFFFu, 16).toUpper().rightJustified(8, QLatin1Char('0'));
}

ErrorContext::ErrorContext(const char *f, const char *fn, int l)
    : file(f ? QByteArray(f) : QByteArray()), function(fn ? QByteArray(fn) : QByteArray()), line(l)
{
}

QString ErrorContext::toString() const
{
    return QString::fromLatin1(file.constData()) + QStringLiteral(", ")
           + QString::fromLatin1(function.constData()) + QStringLiteral("(), row ")
           + QString::number(line);
}

// ---------------------------------------------------------------- printers

QMessagePrinter::~QMessagePrinter() = default;

void QMessagePrinter::print(const QString &title, const QString &text, const QString &details, int)
{
    // The console here takes UTF-8; the text is written in one call.
    const QByteArray out = (QStringLiteral("*** ") + title + QStringLiteral(" *** \r\n") + text + details
                            + QStringLiteral("\r\n")).toUtf8();
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    std::fflush(stdout);
}

bool QMessagePrinter::isHidden(const QString &text)
{
    static const QStringList hidden{QStringLiteral("flush: BitBlt failed")};
    for (const QString &h : hidden)
        if (text.contains(h))
            return true;
    return false;
}

QCustomMessagePrinter::QCustomMessagePrinter(PrintFunc func, void *userData)
    : m_func(func), m_userData(userData)
{
}

void QCustomMessagePrinter::print(const QString &title, const QString &text, const QString &details, int type)
{
    const bool hidden = isHidden(text);
    QMessagePrinter::print(hidden ? title + QStringLiteral(" (hidden)") : title, text, details, type);
    if (hidden)
        return;
    if (m_func)
        m_func(m_userData, title, text, details, type);
    else
        QMessagePrinter::print(QStringLiteral("Error"), QStringLiteral("QCustomMessagePrinter::m_func is NULL"),
                               QString(), ERROR);
}

// ---------------------------------------------------------------- handler

namespace {
QMutex g_instanceMutex;
ErrorHandler *g_instance = nullptr;

void stdMessageHandler(QtMsgType qtType, const QMessageLogContext &, const QString &msg)
{
    if (msg.contains(QString::fromUtf8("flush: BitBlt failed (Неверный дескриптор.)")))
        return;
    ErrorHandler *h = ErrorHandler::instance();
    if (h->geometryWarningsIgnored() && msg.contains(QStringLiteral("Unable to set geometry ")))
        return;
    const int type = (qtType == QtDebugMsg || qtType == QtWarningMsg) ? WARNING : ERROR;
    if (QMessagePrinter *p = h->printer())
        p->print(QStringLiteral("Standart Qt-message"), msg, QString(), type);
    h->writeToLog(ErrorContext(__FILE__, "stdMessageHandler", __LINE__), type, msg, QString());
}
} // namespace

struct ErrorHandler::Private {
    // Printers are looked up by the thread that reports; registration and
    // lookup may happen in different threads at once, so the map is guarded.
    mutable QMutex printerMutex;
    QMap<quint64, QMessagePrinter *> printers;
    bool english = false;
    bool hideDetails = false;
    bool ignoreGeometry = false;
    QString logFileName = QStringLiteral("D:\\log.txt");
    QThreadStorage<LastError *> lastError;
    QMutex logMutex;
};

ErrorHandler::ErrorHandler() : d(new Private)
{
    d->printers.insert(0, new QMessagePrinter);
}

ErrorHandler::~ErrorHandler()
{
    qInstallMessageHandler(nullptr);
    for (QMessagePrinter *p : qAsConst(d->printers))
        delete p;
    d->printers.clear();
    delete d;
}

ErrorHandler *ErrorHandler::instance()
{
    QMutexLocker lock(&g_instanceMutex);
    if (!g_instance) {
        g_instance = new ErrorHandler;
        qInstallMessageHandler(stdMessageHandler);
    }
    return g_instance;
}

void ErrorHandler::releaseInstance()
{
    ErrorHandler *h;
    {
        QMutexLocker lock(&g_instanceMutex);
        h = g_instance;
        g_instance = nullptr;
    }
    delete h;
}

QString ErrorHandler::errorTitle() const
{
    return d->english ? QStringLiteral("Error") : QString::fromUtf8("Ошибка");
}

void ErrorHandler::writeToLog(const ErrorContext &context, int type, const QString &title, const QString &details)
{
    const QString record = QDateTime::currentDateTime().toString(QStringLiteral("dd.MM hh:mm:ss.zzz"))
                           + QLatin1Char(' ') + threadText() + QLatin1Char(' ') + context.toString()
                           + QStringLiteral("\r\n") + messageTypeName(type).leftJustified(19, QLatin1Char(' '))
                           + title + QStringLiteral("\r\n") + details + QStringLiteral("\r\n");
    QTextCodec *codec = QTextCodec::codecForLocale();
    const QByteArray bytes = codec ? codec->fromUnicode(record) : record.toLocal8Bit();
    QMutexLocker lock(&d->logMutex);
    QFile f(d->logFileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    f.write(bytes);
    f.close();
}

void ErrorHandler::assertFailed(const ErrorContext &context, const QString &condition)
{
    writeToLog(context, ASSERT, QString(), condition);
    QString text;
    if (d->hideDetails)
        text = d->english ? QStringLiteral("A program internal error has been detected. Call to the developer, please.")
                          : QString::fromUtf8("Обнаружена внутренняя ошибка в программе. Обратитесь, пожалуйста, к разработчику.");
    else
        text = QCoreApplication::translate("geh", "ASSERT at %1\r\n%2").arg(context.toString(), condition);
    if (QMessagePrinter *p = printer())
        p->print(errorTitle(), text, QString(), ASSERT);
}

bool ErrorHandler::hasLastError() const
{
    return d->lastError.hasLocalData() && d->lastError.localData() != nullptr;
}

bool ErrorHandler::checkLastError(const ErrorContext &context, bool expected)
{
    if (hasLastError() == expected)
        return true;
    assertFailed(context, expected ? QCoreApplication::translate("geh", "Last error has not been set before")
                                   : QCoreApplication::translate("geh", "Previous error has not been handled"));
    return false;
}

void ErrorHandler::setLastError(const ErrorContext &context, const QString &text, const QString &details)
{
    checkLastError(context, false);
    d->lastError.setLocalData(new LastError{context, text, details});
    writeToLog(context, ERROR, text, details);
}

void ErrorHandler::showLastError(const ErrorContext &context)
{
    checkLastError(context, true);
    if (!hasLastError())
        return;
    showError(*d->lastError.localData());
    d->lastError.setLocalData(nullptr);
}

void ErrorHandler::showError(const LastError &error)
{
    if (QMessagePrinter *p = printer())
        p->print(errorTitle(), error.text, error.details, ERROR);
}

void ErrorHandler::setPrinter(QMessagePrinter *printer, bool forCurrentThread)
{
    if (!printer && !forCurrentThread) {
        if (QMessagePrinter *p = this->printer())
            p->print(QStringLiteral("ERROR"), QStringLiteral("Default message printer is restricted to remove"),
                     QString(), ERROR);
        return;
    }
    const quint64 key = forCurrentThread ? currentThreadId() : 0;
    QMessagePrinter *previous = nullptr;
    {
        QMutexLocker lock(&d->printerMutex);
        previous = d->printers.value(key, nullptr);
        d->printers.insert(key, printer);
    }
    if (previous && previous != printer)
        delete previous;
}

void ErrorHandler::removeThreadPrinters()
{
    QMutexLocker lock(&d->printerMutex);
    d->printers.remove(currentThreadId());
}

QMessagePrinter *ErrorHandler::printer()
{
    QMutexLocker lock(&d->printerMutex);
    auto it = d->printers.constFind(currentThreadId());
    if (it != d->printers.constEnd() && it.value())
        return it.value();
    return d->printers.value(0, nullptr);
}

void ErrorHandler::setLogFileName(const QString &path) { d->logFileName = path; }
QString ErrorHandler::logFileName() const { return d->logFileName; }
void ErrorHandler::setEnglish(bool on) { d->english = on; }
void ErrorHandler::setHideAssertDetails(bool on) { d->hideDetails = on; }
void ErrorHandler::ignoreGeometryWarnings() { d->ignoreGeometry = true; }
bool ErrorHandler::geometryWarningsIgnored() const { return d->ignoreGeometry; }

} // namespace geh
