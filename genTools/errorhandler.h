#ifndef GENTOOLS_ERRORHANDLER_H
#define GENTOOLS_ERRORHANDLER_H

#include <QByteArray>
#include <QMap>
#include <QString>

class QDateTime;

// Process-wide error handler: assertions that report and continue, the
// per-thread last error, warnings written to the application log, and the
// message printers that present reports to the user.
//
// Every report becomes a three-line record in the application log (Windows-1251):
//   "dd.MM hh:mm:ss.zzz 0xTHREADID file, function(), row N\r\n"
//   "<TYPE padded to 19 characters><title>\r\n"
//   "<details>\r\n"
// Assertions and shown errors also go to the printer of the calling thread, or
// to the default printer when the thread has none. Qt's own messages (qDebug,
// qWarning, ...) are reported too: after start-up a GUI-thread qDebug shows a
// message box, so trace with debugOut (genTools/traces.h) instead.
namespace geh {

enum MessageType { ASSERT = 0, ERROR = 1, INFORMATION = 2, WARNING = 3 };

// "ASSERT", "ERROR", "INFORMATION", "WARNING", "UNKNOWN" for other values.
QString messageTypeName(int type);

// Native identifier of the calling thread (the kernel thread id here).
quint64 currentThreadId();
// "0x" and the thread id in 8 upper-case hexadecimal digits.
QString threadText();
// "dd/MM hh:mm:ss:zzz " in local time, the calling thread's id text and a
// space: the head of every trace and port-log line.
QString linePrefix();

// A source file name as reports show it: relative to the repository. The
// build maps the repository's absolute path away; a compiler cache that
// hands the compiler relative paths leaves "../" in front, which goes too.
QByteArray sourceName(const char *file);

struct ErrorContext {
    QByteArray file;
    QByteArray function;
    int line = 0;

    ErrorContext() = default;
    ErrorContext(const char *file, const char *function, int line);
    // "file, function(), row N"
    QString toString() const;
};

struct LastError {
    ErrorContext context;
    QString text;
    QString details;
};

// Console printer: writes "*** title *** \r\n" text details "\r\n" to standard output.
class QMessagePrinter {
public:
    virtual ~QMessagePrinter();
    virtual void print(const QString &title, const QString &text, const QString &details, int type);
    // True for texts that must never reach the user ("flush: BitBlt failed").
    virtual bool isHidden(const QString &text);
};

// Printer that copies reports to the console and hands them to a callback.
class QCustomMessagePrinter : public QMessagePrinter {
public:
    typedef void (*PrintFunc)(void *userData, const QString &title, const QString &text,
                              const QString &details, int type);
    QCustomMessagePrinter(PrintFunc func = nullptr, void *userData = nullptr);
    void print(const QString &title, const QString &text, const QString &details, int type) override;

    PrintFunc m_func;
    void *m_userData;
};

class ErrorHandler {
public:
    // The singleton, created on first use (thread-safe).
    static ErrorHandler *instance();
    // Destroys the singleton; a later instance() builds a fresh one.
    static void releaseInstance();

    // Logs an ASSERT record and shows "ASSERT at <context>\r\n<condition>"; returns.
    void assertFailed(const ErrorContext &context, const QString &condition);
    // Records the calling thread's last error and logs it as ERROR. A record
    // still pending is reported ("Previous error has not been handled") and replaced.
    void setLastError(const ErrorContext &context, const QString &text, const QString &details = QString());
    // Shows the calling thread's last error and clears it ("Last error has not
    // been set before" when there is none).
    void showLastError(const ErrorContext &context);
    bool checkLastError(const ErrorContext &context, bool expected);
    bool hasLastError() const;
    // The calling thread's pending last error (empty when none).
    LastError lastError() const;
    void showError(const LastError &error);
    void writeToLog(const ErrorContext &context, int type, const QString &title, const QString &details);

    // Registers a printer for the calling thread (forCurrentThread) or as the
    // default printer. The previous printer under that key is deleted when
    // the handler owned it. With takeOwnership false the caller keeps the
    // printer (and removes it with removeThreadPrinters before deleting it).
    // A null default printer is refused.
    void setPrinter(QMessagePrinter *printer, bool forCurrentThread, bool takeOwnership = true);
    // Removes the calling thread's printer; deletes nothing.
    void removeThreadPrinters();
    // The calling thread's printer, else the default printer.
    QMessagePrinter *printer();

    void setLogFileName(const QString &path);
    QString logFileName() const;
    void setEnglish(bool on);
    void setHideAssertDetails(bool on);
    void ignoreGeometryWarnings();
    bool geometryWarningsIgnored() const;

    // The record writeToLog appends, as text (exposed for the log format's tests).
    static QString logRecord(const QDateTime &time, const ErrorContext &context, int type,
                             const QString &title, const QString &details);

private:
    ErrorHandler();
    ~ErrorHandler();
    QString errorTitle() const;
    // Shows a report through the calling thread's printer (the console when
    // the thread is already inside a printer).
    void report(const QString &title, const QString &text, const QString &details, int type);
    // Qt's message handler while the handler exists.
    static void qtMessage(QtMsgType qtType, const QMessageLogContext &, const QString &msg);

    struct Private;
    Private *d;
};

// While a printer runs a report, reports made by the same thread go to the
// console only, so that a printer that itself fails cannot recurse. A printer
// that runs a modal event loop (a message box) opens this scope around the
// loop, so that reports made by event handlers meanwhile reach it as usual.
class NestedReportsAllowed {
public:
    NestedReportsAllowed();
    ~NestedReportsAllowed();

private:
    int m_saved;
};

} // namespace geh

#define GEH_CONTEXT geh::ErrorContext(__FILE__, __func__, __LINE__)

// Reports a violated precondition and goes on with the next statement.
#define GEH_ASSERT(cond) \
    do { if (!(cond)) geh::ErrorHandler::instance()->assertFailed(GEH_CONTEXT, QStringLiteral(#cond)); } while (0)
// The same as an expression: yields the condition's value, so that a caller
// can leave after the report: if (!GEH_CHECK(p)) return false;
#define GEH_CHECK(cond) \
    ((cond) ? true : (geh::ErrorHandler::instance()->assertFailed(GEH_CONTEXT, QStringLiteral(#cond)), false))
// An operation that a subclass must provide.
#define GEH_PURE_VIRTUAL() geh::ErrorHandler::instance()->assertFailed(GEH_CONTEXT, QStringLiteral("0"))

#define GEH_SET_LAST_ERROR(text, details) \
    geh::ErrorHandler::instance()->setLastError(GEH_CONTEXT, (text), (details))
#define GEH_SHOW_LAST_ERROR() geh::ErrorHandler::instance()->showLastError(GEH_CONTEXT)
#define GEH_WARNING(title, details) \
    geh::ErrorHandler::instance()->writeToLog(GEH_CONTEXT, geh::WARNING, (title), (details))

#endif
