/*
 * Implements process-wide reporting. Thread-local flags send nested reports to the console. A
 * singleton holds the per-thread printers, the per-thread last error and the log file name, and
 * Qt's message handler feeds Qt messages into the same reports and log. Showing goes through
 * report(), which picks the calling thread's printer, and logging goes through writeToLog(), which
 * appends one record under the log mutex. The last error follows a set-then-show order per thread:
 * setLastError expects the slot empty, showLastError expects it filled and empties it, and a
 * breach of either is reported as an assertion.
 */
#include "genTools/errorhandler.h"

#include "genTools/textencoding.h"
#include "genTools/traces.h"

#include <QAtomicPointer>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QDate>
#include <QStringList>
#include <QThreadStorage>

#include <atomic>
#include <cstdio>
#include <limits>
#include <sys/syscall.h>
#include <unistd.h>

namespace geh {

namespace {
// Depth of printer calls in this thread; above 0 reports go to the console only.
thread_local int t_printing = 0;
// This thread is writing a log record or handling a Qt message: a Qt message
// raised meanwhile goes to standard error only (no lock is taken twice).
thread_local bool t_inLog = false;
thread_local bool t_inQtMessage = false;

// Raises the printing depth for its lifetime, so a report made from inside a printer goes to the
// console; the destructor lowers it again even when the printer leaves by an exception.
struct PrintingScope {
    PrintingScope() { ++t_printing; }
    ~PrintingScope() { --t_printing; }
};

#ifdef Q_OS_WIN
const char kDefaultLogFile[] = "D:\\log.txt";
#else
// A relative name, so the log lands in the process's working directory unless setLogFileName gives
// another path.
const char kDefaultLogFile[] = "log.txt";
#endif
} // namespace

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
    // The kernel's thread id, taken through the raw gettid system call; it is positive for a live
    // thread, so it never collides with key 0, which holds the default printer.
    return static_cast<quint64>(::syscall(SYS_gettid));
}

QString threadText()
{
    // Only the low 32 bits are shown, padded to 8 digits: a thread id of 4660 becomes
    // "0x00001234".
    return QStringLiteral("0x")
           + QString::number(currentThreadId() & 0xFFFFFFFFu, 16).toUpper().rightJustified(8, QLatin1Char('0'));
}

QString linePrefix()
{
    // Local time from the clock and the offset from UTC, which is looked up
    // once a minute: offsets change only on whole minutes, and the look-up
    // (the time zone's rules) costs far more than the rest of the line.
    static QMutex offsetMutex;
    static qint64 offsetMinute = std::numeric_limits<qint64>::min();
    static qint64 offsetMs = 0;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Floor division, so times before the epoch fall in the right minute: now = -1 gives (-1 -
    // 59999) / 60000 = -1, not 0.
    const qint64 minute = now >= 0 ? now / 60000 : (now - 59999) / 60000;
    qint64 offset;
    {
        // All threads share the cached minute and offset, so both are read and updated under the
        // mutex; the first call always looks up, because offsetMinute starts at the lowest value.
        QMutexLocker lock(&offsetMutex);
        if (minute != offsetMinute) {
            offsetMs = qint64(QDateTime::fromMSecsSinceEpoch(now, Qt::LocalTime).offsetFromUtc()) * 1000;
            offsetMinute = minute;
        }
        offset = offsetMs;
    }
    const qint64 local = now + offset;
    const qint64 msPerDay = 86400000;
    // Floor division again keeps msOfDay in [0, 86400000); for local = 90061001, days = 1 and
    // msOfDay = 3661001, printed as "02/01 01:01:01:001 ".
    const qint64 days = local >= 0 ? local / msPerDay : (local - msPerDay + 1) / msPerDay;
    const qint64 msOfDay = local - days * msPerDay;
    const QDate date = QDate(1970, 1, 1).addDays(days);
    // The thread's id text does not change: taken once per thread.
    thread_local const QString thread = threadText();
    // The time head is 19 characters, which fits with its terminator.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d/%02d %02d:%02d:%02d:%03d ", date.day(), date.month(),
                  int(msOfDay / 3600000), int(msOfDay / 60000 % 60), int(msOfDay / 1000 % 60),
                  int(msOfDay % 1000));
    return QLatin1String(buf) + thread + QLatin1Char(' ');
}

QByteArray sourceName(const char *file)
{
    // A null file gives an empty name; leading "../" and "./" are stripped again and again, so
    // "../.././src/a.cpp" becomes "src/a.cpp".
    QByteArray name(file ? file : "");
    for (;;) {
        if (name.startsWith("../"))
            name.remove(0, 3);
        else if (name.startsWith("./"))
            name.remove(0, 2);
        else
            return name;
    }
}

// The file name is normalised by sourceName, and a null function name becomes an empty array,
// which toString prints as nothing.
ErrorContext::ErrorContext(const char *f, const char *fn, int l)
    : file(sourceName(f)), function(fn ? QByteArray(fn) : QByteArray()), line(l)
{
}

QString ErrorContext::toString() const
{
    return QString::fromLatin1(file.constData()) + QStringLiteral(", ") + QString::fromLatin1(function.constData())
           + QStringLiteral("(), row ") + QString::number(line);
}

// Saves the thread's printing depth and sets it to 0, so reports made inside the scope reach the
// printer again; the destructor restores the saved depth, keeping the outer nesting intact.
NestedReportsAllowed::NestedReportsAllowed() : m_saved(t_printing) { t_printing = 0; }
NestedReportsAllowed::~NestedReportsAllowed() { t_printing = m_saved; }

// ---------------------------------------------------------------- printers

QMessagePrinter::~QMessagePrinter() = default;

void QMessagePrinter::print(const QString &title, const QString &text, const QString &details, int)
{
    // Ignores the type and sends title, text and details as one block through toConsole and
    // writeConsole.
    writeConsole(toConsole(QStringLiteral("*** ") + title + QStringLiteral(" *** \r\n") + text + details
                           + QStringLiteral("\r\n")),
                 true);
}

bool QMessagePrinter::isHidden(const QString &text)
{
    // A plain substring match against a fixed list; QCustomMessagePrinter uses the same test to
    // decide whether to forward a report.
    static const QStringList hidden{QStringLiteral("flush: BitBlt failed")};
    for (const QString &h : hidden)
        if (text.contains(h))
            return true;
    return false;
}

QCustomMessagePrinter::QCustomMessagePrinter(PrintFunc func, void *userData) : m_func(func), m_userData(userData) {}

void QCustomMessagePrinter::print(const QString &title, const QString &text, const QString &details, int type)
{
    // The console always gets the report, marked " (hidden)" when the text is on the hidden list.
    // Only unhidden reports reach the callback, and a missing callback is itself reported on the
    // console as an ERROR.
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
// Serialises creating and releasing the singleton; g_instance is read without it on the fast path.
QMutex g_instanceMutex;
QAtomicPointer<ErrorHandler> g_instance;
} // namespace

// Printers are keyed by thread id, with key 0 for the default printer; owned says whether the
// handler deletes the printer when it is replaced or when the handler is destroyed.
struct ErrorHandler::Private {
    struct Entry {
        QMessagePrinter *printer = nullptr;
        bool owned = true;
    };
    // Threads register their printers while others report, so the map is guarded.
    mutable QMutex printerMutex;
    QMap<quint64, Entry> printers;
    std::atomic<bool> english{false};
    std::atomic<bool> hideDetails{false};
    std::atomic<bool> ignoreGeometry{false};
    // Per-thread pointer to the pending last error; an absent or null value means none is pending.
    QThreadStorage<LastError *> lastError;
    // Guards the log file name and the writing of records.
    QMutex logMutex;
    QString logFileName = QString::fromLatin1(kDefaultLogFile);
};

ErrorHandler::ErrorHandler() : d(new Private)
{
    // The default printer exists and is owned from construction, so printer() has a fallback
    // before any setPrinter call.
    d->printers.insert(0, Private::Entry{new QMessagePrinter, true});
}

ErrorHandler::~ErrorHandler()
{
    // Qt's handler is removed first, so Qt messages raised during teardown no longer reach this
    // object.
    qInstallMessageHandler(nullptr);
    for (const Private::Entry &e : qAsConst(d->printers))
        if (e.owned)
            delete e.printer;
    d->printers.clear();
    delete d;
}

ErrorHandler *ErrorHandler::instance()
{
    // Double-checked creation: the acquire load serves the common case without a lock. Under the
    // mutex the pointer is read again, so two first callers build one handler, and the release
    // store publishes it fully built. Qt's handler is installed each time a fresh handler is made.
    ErrorHandler *h = g_instance.loadAcquire();
    if (h)
        return h;
    QMutexLocker lock(&g_instanceMutex);
    h = g_instance.loadAcquire();
    if (!h) {
        h = new ErrorHandler;
        g_instance.storeRelease(h);
        qInstallMessageHandler(&ErrorHandler::qtMessage);
    }
    return h;
}

void ErrorHandler::releaseInstance()
{
    ErrorHandler *h;
    {
        QMutexLocker lock(&g_instanceMutex);
        // The pointer is swapped to null under the mutex and the handler is deleted outside it; a
        // later instance() builds a fresh one.
        h = g_instance.fetchAndStoreOrdered(nullptr);
    }
    delete h;
}

void ErrorHandler::qtMessage(QtMsgType qtType, const QMessageLogContext &, const QString &msg)
{
    // Guard against re-entry: a message raised while this thread writes a log record or handles
    // another Qt message goes to standard error only, without touching the log mutex or the
    // printers.
    if (t_inLog || t_inQtMessage) {
        // Raised while handling a report: standard error only.
        const QByteArray bytes = toConsole(msg) + '\n';
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
        return;
    }
    // This one window-system message is dropped with no report and no log record.
    if (msg.contains(QString::fromUtf8("flush: BitBlt failed (Неверный дескриптор.)")))
        return;
    ErrorHandler *h = instance();
    // Geometry warnings are dropped only once ignoreGeometryWarnings has been called.
    if (h->geometryWarningsIgnored() && msg.contains(QStringLiteral("Unable to set geometry ")))
        return;
    t_inQtMessage = true;
    // Debug and warning messages count as WARNING; every other Qt type, info included, counts as
    // ERROR.
    const int type = (qtType == QtDebugMsg || qtType == QtWarningMsg) ? WARNING : ERROR;
    const QString title = QStringLiteral("Standart Qt-message");
    // Debug, info and warning messages are Qt's own diagnostics (the window
    // system's complaints while a dialog closes among them): the console and
    // the log get them, the user is not stopped by a box. Critical and fatal
    // ones still reach the printer.
    if (qtType == QtCriticalMsg || qtType == QtFatalMsg)
        h->report(title, msg, QString(), type);
    else
        QMessagePrinter().print(title, msg, QString(), type);
    // Every message that gets this far is logged, whichever path showed it; t_inQtMessage stays
    // set across the log write.
    h->writeToLog(ErrorContext(__FILE__, "stdMessageHandler", __LINE__), type, msg, QString());
    t_inQtMessage = false;
}

QString ErrorHandler::errorTitle() const
{
    return d->english ? QStringLiteral("Error") : QString::fromUtf8("Ошибка");
}

void ErrorHandler::report(const QString &title, const QString &text, const QString &details, int type)
{
    // Inside a printer (depth above 0), a report skips the registered printers and goes to a
    // temporary console printer, so a failing printer cannot recurse. Otherwise the depth is
    // raised while the chosen printer runs.
    if (t_printing > 0) {
        QMessagePrinter().print(title, text, details, type);
        return;
    }
    if (QMessagePrinter *p = printer()) {
        PrintingScope scope;
        p->print(title, text, details, type);
    }
}

QString ErrorHandler::logRecord(const QDateTime &time, const ErrorContext &context, int type, const QString &title,
                                const QString &details)
{
    // The type name is left-justified to 19 characters, so "ERROR" is followed by 14 spaces before
    // the title.
    return time.toString(QStringLiteral("dd.MM hh:mm:ss.zzz")) + QLatin1Char(' ') + threadText() + QLatin1Char(' ')
           + context.toString() + QStringLiteral("\r\n") + messageTypeName(type).leftJustified(19, QLatin1Char(' '))
           + title + QStringLiteral("\r\n") + details + QStringLiteral("\r\n");
}

void ErrorHandler::writeToLog(const ErrorContext &context, int type, const QString &title, const QString &details)
{
    // The record is built and encoded before the lock, so the locked section covers only the file
    // write. t_inLog is saved and restored rather than cleared, so a nested call leaves an outer
    // call's flag set.
    const QByteArray bytes = toAnsi(logRecord(QDateTime::currentDateTime(), context, type, title, details));
    const bool wasInLog = t_inLog;
    t_inLog = true;
    {
        MutexAutoLock lock(&d->logMutex);
        // The file is opened in append mode for each record, so a name set by setLogFileName takes
        // effect with the next record and nothing stays open between records.
        QFile f(d->logFileName);
        // A log that cannot be opened (no folder, no rights) loses the record.
        if (f.open(QIODevice::WriteOnly | QIODevice::Append)) {
            f.write(bytes);
            f.close();
        }
    }
    t_inLog = wasInLog;
}

void ErrorHandler::assertFailed(const ErrorContext &context, const QString &condition)
{
    // The log always gets the real condition, even when hideDetails makes the user see the generic
    // text.
    writeToLog(context, ASSERT, QString(), condition);
    QString text;
    if (d->hideDetails)
        text = d->english
                   ? QStringLiteral("A program internal error has been detected. Call to the developer, please.")
                   : QString::fromUtf8(
                         "Обнаружена внутренняя ошибка в программе. Обратитесь, пожалуйста, к разработчику.");
    else
        text = QCoreApplication::translate("geh", "ASSERT at %1\r\n%2").arg(context.toString(), condition);
    report(errorTitle(), text, QString(), ASSERT);
}

bool ErrorHandler::hasLastError() const
{
    // A thread with no stored value and a thread whose slot was cleared to null both count as
    // having no error.
    return d->lastError.hasLocalData() && d->lastError.localData() != nullptr;
}

LastError ErrorHandler::lastError() const
{
    // Returns a copy, so the caller's value survives a later clearing of the slot.
    return hasLastError() ? *d->lastError.localData() : LastError();
}

bool ErrorHandler::checkLastError(const ErrorContext &context, bool expected)
{
    // Returns true when the pending state matches expected; otherwise it reports an assertion
    // naming the mismatch and returns false.
    if (hasLastError() == expected)
        return true;
    assertFailed(context, expected ? QCoreApplication::translate("geh", "Last error has not been set before")
                                   : QCoreApplication::translate("geh", "Previous error has not been handled"));
    return false;
}

void ErrorHandler::setLastError(const ErrorContext &context, const QString &text, const QString &details)
{
    // The result is ignored: a still pending error is reported as unhandled and then replaced.
    checkLastError(context, false);
    d->lastError.setLocalData(new LastError{context, text, details});
    writeToLog(context, ERROR, text, details);
}

void ErrorHandler::showLastError(const ErrorContext &context)
{
    if (!checkLastError(context, true))
        return;
    // The slot is cleared before the report is shown: a message box runs an
    // event loop, and whatever runs there may record an error of its own.
    const LastError error = *d->lastError.localData();
    d->lastError.setLocalData(nullptr);
    showError(error);
}

void ErrorHandler::showError(const LastError &error)
{
    report(errorTitle(), error.text, error.details, ERROR);
}

void ErrorHandler::setPrinter(QMessagePrinter *printer, bool forCurrentThread, bool takeOwnership)
{
    // Only the default printer (key 0) is protected from null; a null thread printer is stored,
    // and printer() then falls back to the default.
    if (!printer && !forCurrentThread) {
        report(QStringLiteral("ERROR"), QStringLiteral("Default message printer is restricted to remove"), QString(),
               ERROR);
        return;
    }
    const quint64 key = forCurrentThread ? currentThreadId() : 0;
    Private::Entry previous;
    {
        QMutexLocker lock(&d->printerMutex);
        // The old entry is swapped out under the lock and deleted after the lock is released, only
        // when owned and different from the new printer, so registering the same printer twice
        // does not delete it.
        previous = d->printers.value(key, Private::Entry{nullptr, false});
        d->printers.insert(key, Private::Entry{printer, takeOwnership});
    }
    if (previous.printer && previous.owned && previous.printer != printer)
        delete previous.printer;
}

void ErrorHandler::removeThreadPrinters()
{
    const quint64 key = currentThreadId();
    QMutexLocker lock(&d->printerMutex);
    // The guard keeps the default entry under key 0 from being removed through this call.
    if (key != 0)
        d->printers.remove(key);
}

QMessagePrinter *ErrorHandler::printer()
{
    QMutexLocker lock(&d->printerMutex);
    auto it = d->printers.constFind(currentThreadId());
    // A thread entry counts only when its printer is non-null; otherwise the default entry's
    // printer is returned.
    if (it != d->printers.constEnd() && it->printer)
        return it->printer;
    return d->printers.value(0, Private::Entry{nullptr, false}).printer;
}

void ErrorHandler::setLogFileName(const QString &path)
{
    // The name shares logMutex with writeToLog, so a change never lands in the middle of a record
    // write.
    QMutexLocker lock(&d->logMutex);
    d->logFileName = path;
}

QString ErrorHandler::logFileName() const
{
    QMutexLocker lock(&d->logMutex);
    return d->logFileName;
}

// The flags are atomics, read without a lock by assertFailed, errorTitle and qtMessage.
void ErrorHandler::setEnglish(bool on) { d->english = on; }
void ErrorHandler::setHideAssertDetails(bool on) { d->hideDetails = on; }
void ErrorHandler::ignoreGeometryWarnings() { d->ignoreGeometry = true; }
bool ErrorHandler::geometryWarningsIgnored() const { return d->ignoreGeometry; }

} // namespace geh
