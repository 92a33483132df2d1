/*
 * Writes trace lines to the console: debugOut puts the error handler's line prefix before the
 * text, encodes it as UTF-8 and writes it, while TraceScope and MutexAutoLock only build messages
 * for it.
 */
#include "genTools/traces.h"

#include "genTools/errorhandler.h"
#include "genTools/textencoding.h"

#include <QMutex>

QString debugLine(const QString &text)
{
    return geh::linePrefix() + text + QLatin1Char('\n');
}

void debugOut(const QString &text)
{
    QByteArray bytes = geh::toConsole(debugLine(text));
    // Like any C string, the line ends at its first zero byte.
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    geh::writeConsole(bytes);
}

TraceScope::TraceScope(const char *file, int line, const char *function)
    : m_done(false)
    , m_name(QStringLiteral("%1(%2), %3()")
                 .arg(QString::fromLatin1(geh::sourceName(file)), QString::number(line), QString::fromLatin1(function)))
{
    debugOut(QStringLiteral("%1 is starting...").arg(m_name));
    // The timer starts after the start line is written, so that write is not counted.
    m_timer.start();
}

TraceScope::~TraceScope()
{
    if (!m_done) {
        debugOut(QStringLiteral("%1 finished in %2 sec.").arg(m_name, secondsText(m_timer.elapsed())));
        m_done = true;
    }
}

QString TraceScope::secondsText(qint64 ms)
{
    // Six significant digits: 123456 ms prints "123.456" and 1234567 ms prints "1234.57".
    return QString::number(double(ms) / 1000.0, 'g', 6);
}

MutexAutoLock::MutexAutoLock(QMutex *mutex, const QString &name) : m_mutex(mutex), m_name(name)
{
    trace(QStringLiteral("waiting for"));
    QElapsedTimer t;
    t.start();
    m_mutex->lock();
    // The time covers only the wait in lock(), not the tracing.
    trace(QStringLiteral("locked (%1 ms)").arg(t.elapsed()));
}

MutexAutoLock::~MutexAutoLock()
{
    // Unlocking writes no trace, even for a named lock.
    m_mutex->unlock();
}

void MutexAutoLock::trace(const QString &message)
{
    if (m_name.isEmpty())
        return;
    debugOut(QStringLiteral("--- MutexAutoLock: %1(thread=%2) %3").arg(m_name, geh::threadText(), message));
}
