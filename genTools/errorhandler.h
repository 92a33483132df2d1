#ifndef GENTOOLS_ERRORHANDLER_H
#define GENTOOLS_ERRORHANDLER_H

#include <QByteArray>
#include <QMap>
#include <QString>

// Process-wide error handler: assertions that report and continue, the
// per-thread last error, warnings written to the application log, and the
// message printers that present reports to the user.
namespace geh {

enum MessageType { ASSERT = 0, ERROR = 1, INFORMATION = 2, WARNING = 3 };

QString messageTypeName(int type);

// Native identifier of the calling thread (the kernel thread id here).
quint64 currentThreadId();
// "0x" and the thread id in 8 upper-case hexadecimal digits.
QString threadText();

struct ErrorContext {
    QByteArray file;
    QByteArray function;
    int line = 0;

    ErrorContext() = default;
    ErrorContext(const char *file, const char *function, int line);
    QString toString() const;
};

struct LastError {
    ErrorContext context;
    QString text;
    QString details;
};

// Console printer: writes reports to standard output.
class QMessagePrinter {
public:
    virtual ~QMessagePrinter();
    virtual void print(const QString &title, const QString &text, const QString &details, int type);
    virtual bool isHidden(const QString &text);
};

// Printer that hands reports to a callback.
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
    static ErrorHandler *instance();
    static void releaseInstance();

    void assertFailed(const ErrorContext &context, const QString &condition);
    void setLastError(const ErrorContext &context, const QString &text, const QString &details = QString());
    void showLastError(const ErrorContext &context);
    bool checkLastError(const ErrorContext &context, bool expected);
    bool hasLastError() const;
    void showError(const LastError &error);
    void writeToLog(const ErrorContext &context, int type, const QString &title, const QString &details);

    void setPrinter(QMessagePrinter *printer, bool forCurrentThread);
    void removeThreadPrinters();
    QMessagePrinter *printer();

    void setLogFileName(const QString &path);
    QString logFileName() const;
    void setEnglish(bool on);
    void setHideAssertDetails(bool on);
    void ignoreGeometryWarnings();
    bool geometryWarningsIgnored() const;

private:
    ErrorHandler();
    ~ErrorHandler();
    QString errorTitle() const;

    struct Private;
    Private *d;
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
